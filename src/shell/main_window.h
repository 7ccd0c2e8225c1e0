#pragma once

#include <QMainWindow>
#include <QTimer>
#include <functional>

#include "shell/window_state.h"

namespace talvoran::shell {

/// The program's one window. It remembers where it was and comes back there, and it closes only when its page agrees.
class MainWindow : public QMainWindow {
public:
    explicit MainWindow(const SavedWindowState& remembered);

    /// Puts the window where the saved file says, brought inside the screens there are now, and shows it; maximized
    /// where the screen is smaller than the window.
    void restore_and_show();

    /// From then on a close request calls `ask`, and the window closes once the page answers yes, or when it has
    /// not begun to answer within a few seconds.
    void ask_before_closing(std::function<void()> ask);
    /// The page asks the person: the window waits for the answer however long that takes.
    void hold_close();
    void answer_close(bool may_close);

protected:
    bool event(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    /// Once the window manager has the window: asked any earlier, it passes the state over.
    void maximize_soon();
    void save();

    enum class Closing { no, asked, held, agreed };

    SavedWindowState remembered_;
    bool maximized_at_start_ = false;
    std::function<void()> ask_page_;
    Closing closing_ = Closing::no;
    // A page that hangs or never loaded must not keep the window open.
    QTimer page_silence_;
    // On X11 a resize can come before the window says that it is maximized: read the state once the events settle.
    QTimer settle_;
};

}  // namespace talvoran::shell
