#pragma once

#include "platform/window.h"
#include "shell/main_thread.h"

class QWidget;
class QWebEnginePage;

namespace talvoran::shell {

class Bridge;

/// What commands may ask of the real window. Each request is carried out on the window's thread.
class DesktopWindow : public platform::Window {
public:
    DesktopWindow(MainThread& main_thread, Bridge& bridge, QWidget& window, QWebEnginePage& page)
        : main_thread_(main_thread), bridge_(bridge), window_(window), page_(page) {}

    void send_event(std::string_view name, const std::string& payload_json) override;
    std::optional<fs::path> ask_for_path(const platform::FileDialog& dialog) override;
    bool shows_page() const override { return true; }
    std::string page_as_pdf() override;
    void quit() override;

private:
    MainThread& main_thread_;
    Bridge& bridge_;
    QWidget& window_;
    QWebEnginePage& page_;
};

}  // namespace talvoran::shell
