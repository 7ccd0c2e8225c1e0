#pragma once

#include <deque>
#include <functional>
#include <string>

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
    /// The page draws one PDF at a time: a request made while one is drawn would never be answered.
    void draw_next_pdf();

    MainThread& main_thread_;
    Bridge& bridge_;
    QWidget& window_;
    QWebEnginePage& page_;
    /// Those waiting for a PDF of the page, the first one being drawn. Used on the window's thread only.
    std::deque<std::function<void(std::string)>> pdf_requests_;
};

}  // namespace talvoran::shell
