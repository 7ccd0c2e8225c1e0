/*
 * Lists, saves and deletes the prepared texts in the `texty` table, and puts a few starter texts
 * into it while it is empty. Reading and saving both try the seeding first; deleting does not. An
 * existing entry is changed or removed through StoredComparison against what the station read,
 * while a new one is inserted directly.
 */
#include "features/catalogues/prepared_texts.h"

#include <fmt/format.h>

#include "core/text.h"
#include "db/compared_save.h"

namespace talvoran::catalogues {
namespace {

// A complete SQL literal with its own quotes, because it is pasted into the statement and not
// bound as a value. The database turns each \n in it into a line break, giving ten screen names,
// one to a line.
constexpr std::string_view all_screens =
    "'Ambulantní karta\\nTisk žádanky obecné\\nTisk Poukaz na pomůcku\\nTisk Poukaz FT\\nTisk Poukaz Z\\n"
    "Tisk Poukaz K\\nTisk Žádanka laboratoř\\nTisk Lékařské zprávy\\nCesty\\nNepravidelná péče'";

// Does nothing once the table has a row, but an emptied table gets the starter texts again at the
// next read or save. INSERT IGNORE passes over a row that a unique key already holds.
void seed_prepared_texts(const Db& db) {
    std::int64_t count = 0;
    failure_of([&] { count = db.one<std::int64_t>("SELECT COUNT(*) FROM `texty`"); });
    if (count != 0) return;
    // The text goes through fmt::format, so a literal brace added to a starter text would have to
    // be doubled. The blanks in 'tab' align its drawn lines.
    db.try_execute(fmt::format(
        "INSERT IGNORE INTO `texty` (`nazev`, `obsah`, `kde`, `preneseno`, `poradi`) VALUES "
        "('acyl', '1 x ACYLPYRIN ....', {0}, '', 1), ('baba', 'babaka gg', {0}, '', 2), "
        "('tab', 'Obj:  fffjj\\n\\nSub:\\n                 ──┐\\nZávěr:             │\\n                 ┌─┘\\n"
        "sdfjhdfjs:       │\\nddjsd:- ─────────┼─────┐\\n                 │     │\\n                 │     │\\n"
        "                 └─────┘\\n\\n\\n', {0}, '', 3), "
        "('aaa', 'aaaaa\\nsssss', 'Ambulantní karta', '', 4)",
        all_screens));
}

}  // namespace

namespace {

// A missing order reads as 1, and missing texts, HTML included, read as ''.
constexpr std::string_view text_select =
    "SELECT CAST(id AS SIGNED) AS id, COALESCE(nazev, '') AS name, COALESCE(obsah, '') AS content, "
    "COALESCE(obsah_html, '') AS content_html, COALESCE(kde, '') AS scope, "
    "CAST(COALESCE(poradi, 1) AS SIGNED) AS sort_order FROM texty";

// The names must match those in PreparedTextItem::describe; the Czech labels are for people.
const std::vector<ComparedField>& compared_text_fields() {
    static const std::vector<ComparedField> fields = compared_fields_of(text_select, Fields::of<PreparedTextItem>(),
                                                                        {{"name", "Název (zkratka)"},
                                                                         {"sortOrder", "Pořadí"},
                                                                         {"content", "Text"},
                                                                         {"contentHtml", "Formátovaný text (HTML)"},
                                                                         {"scope", "Kde se nabízí"}});
    return fields;
}

}  // namespace

std::vector<PreparedTextItem> get_prepared_texts(Call& call) {
    const Db db = call.db();
    seed_prepared_texts(db);
    return db.on_failure("Chyba při načítání číselníku předpřipravených textů: ")
        .all<PreparedTextItem>(fmt::format("{} ORDER BY poradi ASC, nazev ASC, id ASC", text_select));
}

// Name and scope are trimmed, but the content is stored as given, since blanks and line breaks at
// its edges may belong to the snippet. Blank HTML becomes NULL.
void save_prepared_text(Call& call, const PreparedTextItem& item, const std::optional<PreparedTextItem>& read) {
    const Db db = call.db();
    seed_prepared_texts(db);
    const std::string name = trim(item.name);
    if (name.empty()) fail("Zadejte název / zkratku předpřipraveného textu (např. acyl, obj...).");
    const auto html = trim_non_empty(item.content_html);
    const std::string scope = trim(item.scope);
    if (item.id > 0) {
        StoredComparison(item, read, compared_text_fields())
            .update(db.on_failure("Chyba při aktualizaci předpřipraveného textu: "),
                    "UPDATE texty SET nazev = ?, obsah = ?, obsah_html = ?, kde = ?, poradi = ? WHERE id = ?",
                    {name, item.content, html, scope, item.sort_order, item.id}, "FROM texty WHERE id = ?", {item.id});
    } else {
        // Where a new entry meets a unique key, the row already there takes the new content, HTML,
        // scope and order, and no second row is made. `read` is not consulted on this path.
        db.on_failure("Chyba při ukládání předpřipraveného textu: ")
            .execute(
                "INSERT INTO texty (nazev, obsah, obsah_html, kde, poradi) VALUES (?, ?, ?, ?, ?) "
                "ON DUPLICATE KEY UPDATE obsah = VALUES(obsah), obsah_html = VALUES(obsah_html), kde = VALUES(kde), "
                "poradi = VALUES(poradi)",
                name, item.content, html, scope, item.sort_order);
    }
}

void delete_prepared_text(Call& call, std::int64_t id, const std::optional<PreparedTextItem>& read) {
    StoredComparison::for_delete(read, compared_text_fields())
        .remove(call.db().on_failure("Chyba při mazání předpřipraveného textu: "), "DELETE FROM texty WHERE id = ?",
                {id}, "FROM texty WHERE id = ?", {id});
}

const std::vector<ComparedField>& prepared_text_compared_fields() {
    return compared_text_fields();
}

}  // namespace talvoran::catalogues
