/*
 * Keeps a label's caption equal to the trimmed display text of a field, or to a fixed text when
 * that is empty or there is no field. A small link object, owned by the label, listens to the data
 * source and rewrites the caption.
 */
#include "agendas/ui/FieldCaption.h"

#include "lib/ctrls/ui/FLabel.h"
#include "lib/table/FieldDataLink.h"

#include <QObject>
#include <memory>

namespace orbela::agendas {

namespace {

// Lives as the label's child: the link goes with the label.
class TCaptionLink : public QObject {
public:
    TCaptionLink(lib::TFLabel& label, db::TDataSource& source, const QString& field, QString empty)
        : QObject(&label), label_(label), empty_(std::move(empty))
    {
        link_.OnDataChange = [this] { Show(); };
        link_.OnActiveChange = [this] { Show(); };
        // The handlers are set before the source, so events raised while binding already reach
        // Show.
        link_.SetDataSource(&source);
        link_.SetFieldName(field);
        Show();
    }
    // As the label's child this dies while the label's base class is being destroyed, when the
    // TFLabel part is gone; no event may reach Show by then.
    ~TCaptionLink() override { link_.Detach(); }

private:
    void Show()
    {
        const db::TField* f = link_.Field();
        const QString text = f ? f->DisplayText().trimmed() : QString();
        const QString caption = text.isEmpty() ? empty_ : text;
        if (caption == label_.Caption())
            return;
        label_.SetCaption(caption);
    }

    lib::TFLabel& label_;
    QString empty_;
    lib::TFieldDataLink link_;
};

} // namespace

void CaptionFromField(lib::TFLabel& label, db::TDataSource& source, const QString& field, const QString& empty)
{
    new TCaptionLink(label, source, field, empty);
}

} // namespace orbela::agendas
