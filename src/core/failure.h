#pragma once

#include <fmt/core.h>

#include <cerrno>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talvoran {

/// What a refusal tells beside its sentence, so that the page acts on it without reading the words.
enum class RefusalKind {
    /// Not one of the kinds below: the sentence alone says it.
    other,
    changed_elsewhere,
    deleted_elsewhere,
    held_elsewhere,
    /// Another station restores or takes over the data, or has replaced them.
    data_replaced,
    value_refused,
    disk_full,
    server_lost,
    /// The connection to the server broke off or could not be made, and no more is said than the client's words.
    no_connection,
    /// What the work needs on this computer is not there: a program or a folder that another screen installs.
    missing_here,
    /// No printer, or no print service, answers on this computer: nothing was printed.
    no_printer,
    /// A printer or a service did not answer in time: it may still have done the work.
    timed_out,
    /// An outside service is switched off in the settings.
    service_off,
    // A file or folder that the system refused, by its error number; the refusal names the path as its field "path".
    file_missing,
    no_permission,
    not_a_folder,
    is_a_folder,
    read_only,
    name_too_long,
    /// The disk told an error of reading or writing.
    disk_error,
    /// A network or removable disk that is not there.
    disk_unavailable,
    /// An archive that cannot be read as one: no zip, cut short, or its contents damaged.
    damaged_archive,
    /// A batch asked for only if there is something to bill, which there was not: nothing was made.
    empty_batch_skipped,
};

/// A field or line that a refusal names: its key in the record sent, its label on the screen, and what is stored now
/// where the refusal says it. A line is keyed by its own key („12“), a field of a line by both („12.quantity“); a
/// refusal of a record deleted elsewhere that names lines says that those lines are gone, the record stays.
struct RefusedField {
    std::string key;
    std::string label;
    std::optional<std::string> stored;
    /// Of a field that this station changed too: what is stored now in the form that the record's read gives it (a
    /// whole number, a decimal as the server writes it, an ISO date), as JSON, which the next save sends as read to
    /// overwrite it. Empty for any other.
    std::string as_read = {};
};

struct Refusal {
    RefusalKind kind = RefusalKind::other;
    std::vector<RefusedField> fields;
    /// The sentence of its kind whole, as its source said it before the steps it passed through led it with their
    /// words („Chyba při …: “); empty where the source said only a clause.
    std::string sentence = {};
    /// The words of the server, the system or a library that the text ends with, after „ Podrobnosti: “, apart.
    std::string detail = {};
};

/// A refusal said in Czech with the words of the server, the system or a library after it: the text whole, and
/// those words apart, so that the page shows them apart without looking for them in the text.
struct Detailed {
    std::string text;
    std::string detail;
    operator std::string() const { return text; }
};

/// Something went wrong, and the text says what in words meant for the user.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    Failure(const std::string& text, Refusal refusal)
        : std::runtime_error(text), refusal_(std::make_shared<const Refusal>(std::move(refusal))) {}
    explicit Failure(const Detailed& said, Refusal refusal = {})
        : std::runtime_error(said.text),
          refusal_(std::make_shared<const Refusal>(detailed(std::move(refusal), said))) {}

    /// Kept where the failure is said again with more words before it.
    const Refusal& refusal() const {
        static const Refusal none;
        return refusal_ ? *refusal_ : none;
    }
    std::shared_ptr<const Refusal> shared_refusal() const { return refusal_; }

protected:
    Failure(const std::string& text, std::shared_ptr<const Refusal> refusal)
        : std::runtime_error(text), refusal_(std::move(refusal)) {}
    static Refusal detailed(Refusal refusal, const Detailed& said) {
        refusal.detail = said.detail;
        return refusal;
    }

private:
    std::shared_ptr<const Refusal> refusal_;
};

/// What the system's error number `code` of a file or folder tells, with `path` as the field it names; a full disk is
/// `disk_full`, a number of no file's cause `other`.
inline Refusal file_refusal(int code, std::string path = {}) {
    const RefusalKind kind = [code] {
        switch (code) {
            case ENOENT:
                return RefusalKind::file_missing;
            case EACCES:
            case EPERM:
                return RefusalKind::no_permission;
            case ENOTDIR:
                return RefusalKind::not_a_folder;
            case EISDIR:
                return RefusalKind::is_a_folder;
            case EROFS:
                return RefusalKind::read_only;
            case ENOSPC:
            case EDQUOT:
                return RefusalKind::disk_full;
            case ENAMETOOLONG:
                return RefusalKind::name_too_long;
            case EIO:
                return RefusalKind::disk_error;
            case ENOTCONN:
            case ESTALE:
            case ENODEV:
            case ENXIO:
                return RefusalKind::disk_unavailable;
            default:
                return RefusalKind::other;
        }
    }();
    Refusal refusal{.kind = kind};
    if (!path.empty() && kind != RefusalKind::other) refusal.fields.push_back({"path", "Cesta", std::move(path)});
    return refusal;
}

/// Fails with `sentence` as a refusal of `kind`.
[[noreturn]] inline void fail_as(RefusalKind kind, std::string_view sentence) {
    throw Failure(std::string(sentence), Refusal{.kind = kind, .sentence = std::string(sentence)});
}

/// Fails with the sentence of a record that another station deleted meanwhile, so that the page leaves it.
template <class... Args>
[[noreturn]] void fail_gone(fmt::format_string<Args...> text, Args&&... args) {
    fail_as(RefusalKind::deleted_elsewhere, fmt::format(text, std::forward<Args>(args)...));
}

/// The refusal that `cause` carries: a `Failure`'s own; of the standard library's failure of a file or folder, what
/// its error number tells, naming its path; none for any other.
Refusal refusal_of(const std::exception& cause);

template <class... Args>
[[noreturn]] void fail(fmt::format_string<Args...> text, Args&&... args) {
    throw Failure(fmt::format(text, std::forward<Args>(args)...));
}

/// Fails with a text that says `cause` again with more words, keeping what its refusal tells: a lost connection, a
/// record gone, a full disk stay what they were.
template <class... Args>
[[noreturn]] void fail_again(const std::exception& cause, fmt::format_string<Args...> text, Args&&... args) {
    throw Failure(fmt::format(text, std::forward<Args>(args)...), refusal_of(cause));
}

/// A refusal said in Czech, with the words of the server, the system or a library after it, which the page shows apart.
inline Detailed with_detail(std::string_view said, std::string_view detail) {
    return {detail.empty() ? std::string(said) : fmt::format("{} Podrobnosti: {}", said, detail), std::string(detail)};
}
/// The same led by `lead` (a step's description).
inline Detailed led_by(std::string_view lead, const Detailed& said) {
    return {std::string(lead) + said.text, said.detail};
}

/// Runs one step; whatever it fails with is reported as `description` followed by the cause.
template <class Step>
decltype(auto) on_failure(std::string_view description, Step&& step) {
    try {
        return std::forward<Step>(step)();
    } catch (const std::runtime_error& cause) {
        throw Failure(fmt::format("{}{}", description, cause.what()), refusal_of(cause));
    }
}

/// Runs a step whose failure must not stop the caller, and gives the failure's text if there was one.
template <class Step>
std::optional<std::string> failure_of(Step&& step) {
    try {
        std::forward<Step>(step)();
        return std::nullopt;
    } catch (const std::runtime_error& cause) {
        return cause.what();
    }
}

}  // namespace talvoran
