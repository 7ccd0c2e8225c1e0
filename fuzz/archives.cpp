#include <stdlib.h>

#include <cstdint>
#include <cstdlib>

#include "commands/app_state.h"
#include "commands/call.h"
#include "features/backup/inspection.h"
#include "formats/insurer_checker.h"
#include "fuzz_input.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/window.h"

namespace talvoran::fuzz {
namespace {

// What is unpacked lands in the program's data folder, which is set to the run's own.
const fs::path& work_folder() {
    static const bool redirected = setenv("PROGRAMDATA", scratch_folder().c_str(), 1) == 0;
    if (!redirected) std::abort();
    return scratch_folder();
}

/// No page listens: the inspection's events go nowhere.
class NoPage final : public platform::Window {
public:
    void send_event(std::string_view, const std::string&) override {}
};

}  // namespace
}  // namespace talvoran::fuzz

// A ZIP archive from outside: a backup chosen to be restored, or the insurer's checker as the codebook server gives it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talvoran;
    fuzz::Input input(data, size);
    const bool backup = input.choose(2) == 0;
    const fs::path archive = fuzz::work_folder() / "archive.zip";
    platform::write_file(archive, input.rest());
    if (backup) {
        static AppState state;
        static fuzz::NoPage page;
        Call call(state, page);
        fuzz::refusal_allowed([&] { backup::inspect_backup_zip(call, archive.string()); });
    } else {
        platform::remove_quietly(formats::shared_checker_folder());
        fuzz::refusal_allowed([&] { formats::unpack_vzpkontrol_zip(archive); });
        formats::modular_checker_main_class(formats::shared_checker_folder());
    }
    return 0;
}
