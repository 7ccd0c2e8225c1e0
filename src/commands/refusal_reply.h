#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/failure.h"
#include "records/json.h"

namespace talvoran {

/// A field or line that a refusal names, as the page reads it.
struct RefusedFieldReply {
    std::string key;
    std::string label;
    /// What is stored now, where the refusal says it, as the field shows it.
    std::optional<std::string> stored;
    /// Changed at this station too: the next save sends `read` as what it read, and so overwrites what is stored.
    bool changed_here = false;
    /// What is stored now in the form of the record's read; null where the refusal does not say it.
    Json read;

    template <class Fields>
    void describe(Fields& f) {
        f.record("RefusedField");
        f.required("key", key);
        f.required("label", label);
        f.optional("stored", stored);
        f.defaulted("changedHere", changed_here);
        f.defaulted("read", read);
    }
};

/// What an error reply carries beside its sentence, so that the page acts on the kind of refusal and marks its
/// fields without reading its words.
struct RefusalReply {
    /// "changedElsewhere", "deletedElsewhere", "heldElsewhere", "dataReplaced", "valueRefused", "diskFull",
    /// "serverLost", "noConnection", "missingHere", "noPrinter", "timedOut", "serviceOff", a file's or folder's
    /// "fileMissing", "noPermission", "notAFolder", "isAFolder", "readOnly", "nameTooLong", "diskError",
    /// "diskUnavailable", "damagedArchive" (no zip, cut short or damaged), "emptyBatchSkipped" (nothing to bill, no
    /// batch made), or "other".
    std::string kind;
    std::vector<RefusedFieldReply> fields;
    /// The sentence of its kind whole, without the words of the steps that led it; empty where none was said.
    std::string sentence;
    /// The words of the server, the system or a library that the text ends with, after „ Podrobnosti: “; empty where
    /// it ends with none.
    std::string detail;

    template <class Fields>
    void describe(Fields& f) {
        f.record("Refusal");
        f.required("kind", kind);
        f.required("fields", fields);
        f.required("sentence", sentence);
        f.required("detail", detail);
    }
};

RefusalReply refusal_reply(const Refusal& refusal);
/// The kind as the page names it.
std::string_view refusal_kind_name(RefusalKind kind);

}  // namespace talvoran
