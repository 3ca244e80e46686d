/*
 * Sends the import's error texts to the installed collector, or to a message box at once. The
 * collector is one static shared by all callers, so whoever replaces it can restore the returned
 * previous one.
 */
#include "data/import/ImportMessages.h"

#include "platform/ui/MessageService.h"

namespace orbela::data {

namespace {
TImportBoxSink& Sink()
{
    static TImportBoxSink sink;
    return sink;
}
} // namespace

QString ImportBoxCaption() { return QStringLiteral("Přenos dat"); }

TImportBoxSink SetImportBoxSink(TImportBoxSink sink)
{
    TImportBoxSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}

void ImportErrorBox(const QString& text)
{
    if (Sink())
        Sink()(text);
    else
        ui::MessageService().MessageBox(text, ImportBoxCaption(), ui::MB_OK | ui::MB_ICONERROR);
}

} // namespace orbela::data
