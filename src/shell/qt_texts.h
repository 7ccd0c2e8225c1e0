#pragma once

class QCoreApplication;

namespace talvoran::shell {

/// Qt's own texts (the file and folder dialogs, their buttons) in Czech, as the rest of the program speaks, whatever
/// language the system is set to. Without the translations installed they stay English; false then.
bool speak_czech(QCoreApplication& application);

}  // namespace talvoran::shell
