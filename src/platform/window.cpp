/*
 * Answers requests for a file dialog or a PDF with one same failure, as there is no window.
 */
#include "platform/window.h"

#include "core/failure.h"

namespace talvoran::platform {
namespace {

constexpr std::string_view no_window = "program běží bez okna";

}  // namespace

std::optional<fs::path> Window::ask_for_path(const FileDialog&) {
    fail("{}", no_window);
}

std::string Window::page_as_pdf() {
    fail("{}", no_window);
}

}  // namespace talvoran::platform
