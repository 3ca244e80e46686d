#pragma once
// The program's dialog service: the platform's choosers, the colour chooser
// with the user's own custom colours (TUserDefBarvy) and the program's own list
// dialogs (TfmMsgList).

#include "platform/ui/ui/QtMessageService.h"

namespace orbela::shell {

class TQtShellDialogService final : public ui::TQtDialogService {
public:
    bool PickColor(quint32& color) override;
    int ShowMsgList(const QString& caption, const QStringList& lines, int& index) override;
    int ShowCheckMessages(const QString& caption, const QStringList& errors, const QStringList& warnings, int& index,
                          bool& isWarning) override;
};

} // namespace orbela::shell
