#pragma once

#include <optional>

#include <cstdint>
#include <string>
#include <vector>

#include "commands/call.h"
#include "db/compared_save.h"
#include "records/record.h"

// Named snippets that a user takes over into a text field. The HTML is stored as received; the page sanitises it
// before showing it.
namespace talvoran::catalogues {

struct PreparedTextItem {
    std::int64_t id = 0;
    std::string name;
    std::string content;
    std::string content_html;
    std::string scope;
    std::int64_t sort_order = 0;

    void describe(Fields& f) {
        f.record("PreparedTextItem");
        f.required("id", id);
        f.required("name", name);
        f.required("content", content);
        f.defaulted("contentHtml", content_html);
        f.required("scope", scope);
        f.required("sortOrder", sort_order);
    }
};

std::vector<PreparedTextItem> get_prepared_texts(Call& call);
/// `read` is the entry as the station read it: a change refuses where a field that it changes from that is stored
/// otherwise.
void save_prepared_text(Call& call, const PreparedTextItem& item, const std::optional<PreparedTextItem>& read);
/// `read` is the record as the station read it, which alone the delete takes.
void delete_prepared_text(Call& call, std::int64_t id, const std::optional<PreparedTextItem>& read);

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& prepared_text_compared_fields();

}  // namespace talvoran::catalogues
