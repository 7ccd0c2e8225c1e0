#pragma once

#include <QMainWindow>
#include <QTimer>

#include "shell/window_state.h"

namespace talvoran::shell {

/// The program's one window. It remembers where it was and comes back there.
class MainWindow : public QMainWindow {
public:
    explicit MainWindow(const SavedWindowState& remembered);

    /// Puts the window where the saved file says, when that still lies on a monitor, and shows it.
    void restore_and_show();

protected:
    bool event(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    /// Once the window manager has the window: asked any earlier, it passes the state over.
    void maximize_soon();
    void save();

    SavedWindowState remembered_;
    // On X11 a resize can come before the window says that it is maximized: read the state once the events settle.
    QTimer settle_;
};

}  // namespace talvoran::shell
