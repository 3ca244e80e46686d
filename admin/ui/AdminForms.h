#pragma once
// Connects the firm administration to the program: the firm manager opens by
// class name and from the main window's commands, the program map's
// "Zavedení nové firmy" runs the new-firm wizard, and the first firm ever
// created brings up the main window's agenda toolbars. The program's entry
// point calls it once, beside the shell's own registration.

namespace orbela::admin {

void RegisterAdminForms();

} // namespace orbela::admin
