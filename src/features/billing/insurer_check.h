#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commands/call.h"
#include "platform/folders.h"
#include "records/record.h"

// Running the insurer's own checker on a batch or invoice file, and opening it in its own window.
namespace talvoran::billing {

struct CheckBatchVzpKontrolInput {
    std::string filename;
    std::string content;
    std::optional<std::string> encoding;
    std::optional<std::string> facility_name;
    std::optional<std::string> doctor_name;

    void describe(Fields& f) {
        f.record("CheckBatchVzpKontrolInput");
        f.required("filename", filename);
        f.required("content", content);
        f.defaulted("encoding", encoding);
        f.defaulted("facilityName", facility_name);
        f.defaulted("doctorName", doctor_name);
    }
};

struct VzpKontrolCheckResult {
    std::string pdf_path;
    std::string input_path;
    std::int32_t return_code = 0;
    std::string stdout_log;
    std::string message;

    void describe(Fields& f) {
        f.field("pdfPath", pdf_path);
        f.field("inputPath", input_path);
        f.field("returnCode", return_code);
        f.field("stdoutLog", stdout_log);
        f.field("message", message);
    }
};

/// The folder in the user's temporary folder where the checker reads the file under check and writes its protocol.
inline constexpr std::string_view checker_work_folder = "TalvoranAIS_VZPKontrol";

/// The folder to run the checker from, unpacking its archive when need be.
fs::path ensure_vzpkontrol_installed();
/// "kdavka.205.txt" as "KDAVKA.205"; other names stay as they are, with what a file name may not hold replaced.
std::string checker_file_name(std::string_view filename);

VzpKontrolCheckResult check_billing_batch_vzp_kontrol(Call& call, const CheckBatchVzpKontrolInput& input);
std::string launch_vzp_kontrol(Call& call);

}  // namespace talvoran::billing
