#include "lib/table/RefusedText.h"

#include "platform/db/DBError.h"
#include "platform/db/Field.h"

#include <exception>
#include <vector>

namespace orbela::lib {

void TRefusedText::Write(const db::TField& field, const QString& text, const std::function<void()>& write)
{
    try {
        write();
    } catch (const std::exception& e) {
        held_ = db::IsValueRefusal(e);
        text_ = text;
        if (held_ || db::IsLockedError(e))
            throw; // a held file's own question and text say what to do
        auto* engine = dynamic_cast<const db::EDBEngineError*>(&e);
        if (!engine)
            throw;
        // The same codes for the callers' checks; the user reads which value
        // was not written.
        std::vector<db::TDBErrorEntry> entries = engine->Entries();
        if (!entries.empty())
            entries.front().Message = QStringLiteral("Hodnotu pole „%1“ nelze zapsat: %2")
                                          .arg(field.DisplayLabel(), entries.front().Message);
        throw db::EDBEngineError(std::move(entries));
    } catch (...) {
        // Not the program's error type: a refusal, as a rule's own abort.
        held_ = true;
        text_ = text;
        throw;
    }
    held_ = false;
}

} // namespace orbela::lib
