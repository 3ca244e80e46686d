#pragma once
// The office windows (the log book, the meter readings and their code lists),
// registered by their class names so that their openers, the dispatchers and
// the reopening at start find them.

namespace orbela::office {

void RegisterOfficeForms();

} // namespace orbela::office
