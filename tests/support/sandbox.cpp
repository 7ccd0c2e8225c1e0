#include "support/sandbox.h"

#include <cstdlib>

#include "core/failure.h"
#include "core/text.h"
#include "platform/environment.h"
#include "support/timing.h"

namespace talvoran::test {
namespace {

void put_variable(const std::string& name, const std::optional<std::string>& value) {
    value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
}

}  // namespace

Sandbox::Sandbox() {
    for (const char* name : {"PROGRAMDATA",
                             "APPDATA",
                             "LOCALAPPDATA",
                             "USERPROFILE",
                             "XDG_DATA_HOME",
                             "XDG_CONFIG_HOME",
                             "XDG_CACHE_HOME",
                             "XDG_RUNTIME_DIR",
                             "DATABASE_URL",
                             "SSL_CERT_FILE",
                             "TALVORAN_DB_PASSWORD",
                             "TALVORAN_LEGACY_ROOT_PASSWORD",
                             "TALVORAN_ADMIN_PASSWORD",
                             "TALVORAN_SEED_DEMO",
                             "TALVORAN_CODEBOOK_DIR",
                             "TALVORAN_CODEBOOK_URL",
                             "TALVORAN_REGISTER_URL",
                             "http_proxy",
                             "https_proxy",
                             "HTTPS_PROXY",
                             "ftp_proxy",
                             "all_proxy",
                             "ALL_PROXY"}) {
        set_variable(name, std::nullopt);
    }
    // `work` has to exist before the last line of the constructor, since `current_path` throws for
    // a missing folder.
    for (const char* folder : {"tmp", "bin", "work"}) platform::create_folders(home() / folder);
    set_variable("HOME", home());
    set_variable("TMPDIR", home() / "tmp");
    // The graphics library of a window looks up the account's home itself, past HOME.
    set_variable("MESA_SHADER_CACHE_DIR", home() / ".cache/mesa_shader_cache");
    set_variable("PATH", (home() / "bin").string() + ':' + platform::environment_variable("PATH").value_or(""));
    fs::current_path(home() / "work");
}

Sandbox::~Sandbox() {
    // Members are destroyed after this body, so the process has left the folder before `root_`
    // goes.
    fs::current_path(previous_working_folder_);
    for (const auto& [name, value] : previous_variables_) put_variable(name, value);
}

void Sandbox::set_variable(const std::string& name, const std::optional<std::string>& value) {
    // `try_emplace` keeps the first value: after HOME is set to "/a" and then "/b", the map still
    // holds what it was before the sandbox.
    previous_variables_.try_emplace(name, platform::environment_variable(name.c_str()));
    put_variable(name, value);
}

fs::path Sandbox::write(const fs::path& name, std::string_view content) const {
    const fs::path path = home() / name;
    platform::create_folders(path.parent_path());
    platform::write_file(path, content);
    return path;
}

fs::path Sandbox::stand_in(const std::string& program, const std::string& script) const {
    // Each argument ends in a NUL, so spaces and newlines in it survive. The rename makes the
    // record appear whole, never half written.
    const std::string recorder = R"(#!/bin/sh
for argument; do printf '%s\0' "$argument"; done > "$0.new" && mv "$0.new" "$0.arguments"
)";
    const fs::path path = write(fs::path("bin") / program, recorder + script + '\n');
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

bool Sandbox::was_started(const std::string& program) const {
    return platform::is_file(home() / "bin" / (program + ".arguments"));
}

std::vector<std::string> Sandbox::arguments_of(const std::string& program) const {
    wait_until(program + " starts", [&] { return was_started(program); });
    const std::string recorded = platform::read_file(home() / "bin" / (program + ".arguments"));
    // The NUL after the last argument leaves an empty piece: "-x\0file\0" splits into "-x", "file"
    // and "", and the last is dropped.
    const auto arguments = split(recorded, '\0');
    return {arguments.begin(), arguments.end() - 1};
}

fs::path built_program(std::string_view name) {
    // Two folders up, then into `bin`: a test at `/b/tests/run` finds `/b/bin/<name>`.
    return platform::executable_path().parent_path().parent_path() / "bin" / name;
}

}  // namespace talvoran::test
