/*
 * Reads an export as a stream and hands its rows to a callback one by one. Data is pulled, not
 * pushed: the XML reader asks `Source` for bytes, which takes UTF-8 pieces from `FileText` and
 * passes them through `XmlMending`. `stream_rows` turns the reader's nodes into an `ExportRow`,
 * using the field names gathered before the first ROW. `stream_export_rows` finds the file and
 * keeps failures of reading apart from those of the callback. Rows ahead of a fault in the file
 * have already been delivered when the failure is thrown.
 */
#include "features/legacy_import/xml_rows.h"

#include <libxml/xmlreader.h>

#include <algorithm>
#include <exception>
#include <fstream>
#include <memory>

#include "core/failure.h"
#include "core/text.h"
#include "core/xml_text.h"
#include "features/legacy_import/values.h"
#include "platform/files.h"

namespace talvoran::legacy_import {
namespace {

// An "&" counts as a reference only if its ";" is among the next 12 characters, which leaves at
// most 11 for the name.
constexpr std::size_t look_ahead = 12;

bool is_forbidden(char32_t c) {
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF;
}

bool stops_reference(char32_t c) {
    return c == '&' || c == '<' || c == '>' || c == '"' || c == '\'' || is_white_space(c);
}

std::string utf8_of(std::u32string_view characters) {
    std::string text;
    for (const char32_t c : characters) append_char(text, c);
    return text;
}

/// The text of the file as UTF-8, whatever its byte-order mark says it is.
class FileText {
public:
    explicit FileText(const fs::path& file) : in_(file, std::ios::binary) {
        if (!in_) fail("nelze otevřít");
    }

    /// The next piece of the text; empty at the end.
    std::string next() {
        // The result can be empty before the end of the file, for instance while the byte-order
        // mark is undecided, so callers must ask `at_end` and not test for emptiness.
        std::string text;
        char buffer[65536];
        in_.read(buffer, sizeof buffer);
        if (in_.bad()) fail("nelze přečíst");
        // Bytes that ended the previous piece in the middle of a character are still in `carry_`;
        // the new ones complete them.
        carry_.append(buffer, static_cast<std::size_t>(in_.gcount()));
        const bool last = in_.eof();
        if (first_) take_byte_order_mark();
        if (first_) return text;
        if (utf16_) {
            decode_utf16(last, text);
        } else {
            const std::size_t complete = last ? carry_.size() : complete_utf8(carry_);
            text = bytes_to_text_lossy(std::string_view(carry_).substr(0, complete));
            carry_.erase(0, complete);
        }
        return text;
    }

    bool at_end() const { return in_.eof(); }

private:
    void take_byte_order_mark() {
        // The longest mark has three bytes, so with fewer the decision waits for more, unless the
        // file has ended. `first_` stays true meanwhile, and `next` returns nothing.
        if (carry_.size() < 3 && !in_.eof()) return;
        first_ = false;
        if (carry_.starts_with("\xEF\xBB\xBF")) {
            carry_.erase(0, 3);
        } else if (carry_.starts_with("\xFF\xFE") || carry_.starts_with("\xFE\xFF")) {
            utf16_ = true;
            big_endian_ = carry_[0] == '\xFE';
            carry_.erase(0, 2);
        }
    }

    /// Where the last character that is whole ends.
    static std::size_t complete_utf8(std::string_view bytes) {
        // Walks back over continuation bytes to the last lead byte and compares the length it
        // promises with what is there. For a piece ending in E2 82, the lead byte is found at
        // `back` 2 and promises 3, so both bytes wait for the next piece. If four bytes bring no
        // lead byte, nothing is held back and the lossy conversion deals with them.
        for (std::size_t back = 1; back <= 4 && back <= bytes.size(); ++back) {
            const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
            if ((byte & 0xC0) == 0x80) continue;
            const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            return length > back ? bytes.size() - back : bytes.size();
        }
        return bytes.size();
    }

    void decode_utf16(bool last, std::string& text) {
        std::size_t at = 0;
        const auto unit = [&](std::size_t i) {
            const auto a = static_cast<unsigned char>(carry_[i]);
            const auto b = static_cast<unsigned char>(carry_[i + 1]);
            return static_cast<char32_t>(big_endian_ ? (a << 8) | b : (b << 8) | a);
        };
        while (at + 2 <= carry_.size()) {
            const char32_t high = unit(at);
            if (high >= 0xD800 && high <= 0xDBFF) {
                // A high surrogate at the end of the piece waits for its partner; at the end of
                // the file none can come, so it becomes a replacement character.
                if (at + 4 > carry_.size()) {
                    if (!last) break;
                    append_char(text, replacement_character);
                    at += 2;
                    continue;
                }
                const char32_t low = unit(at + 2);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                    append_char(text, 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00));
                    at += 4;
                    continue;
                }
            }
            // A surrogate without its partner is replaced alone. Only two bytes are consumed, so
            // the unit after it is still read as a character of its own.
            append_char(text, high >= 0xD800 && high <= 0xDFFF ? replacement_character : high);
            at += 2;
        }
        // At the end of the file an odd last byte is dropped too, since no unit can be made of it.
        carry_.erase(0, last ? carry_.size() : at);
    }

    std::ifstream in_;
    std::string carry_;
    bool first_ = true;
    bool utf16_ = false;
    bool big_endian_ = false;
};

/// Feeds the XML reader with the mended text of the file.
struct Source {
    FileText file;
    XmlMending mending;
    std::string mended;
    std::size_t taken = 0;
    bool finished = false;
    std::string failure;

    // Called back by the XML reader, for which 0 means the end and -1 an error. Exceptions must
    // not travel through the C library's frames, so the reason is kept in `failure` for
    // `stream_rows` to raise afterwards.
    int read(char* buffer, int length) {
        try {
            // A piece may yield no output, as when the mending holds back its last characters.
            // Returning 0 then would end the document early, so the loop goes on until there is
            // output or the file is finished.
            while (taken == mended.size()) {
                if (finished) return 0;
                mended.clear();
                taken = 0;
                const std::string text = file.next();
                finished = file.at_end();
                mending.feed(text, finished, mended);
            }
            const std::size_t count = std::min(mended.size() - taken, static_cast<std::size_t>(length));
            mended.copy(buffer, count, taken);
            taken += count;
            return static_cast<int>(count);
        } catch (const std::runtime_error& cause) {
            failure = cause.what();
            return -1;
        }
    }
};

bool named(xmlTextReaderPtr reader, std::string_view name) {
    const auto* local = xmlTextReaderConstLocalName(reader);
    if (local == nullptr) return false;
    const std::string_view text = reinterpret_cast<const char*>(local);
    // Every element is tested against several names, so the plain letters are compared without folding them.
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    if (std::ranges::equal(text, name, {}, lower, lower)) return true;
    // For a name in plain letters the comparison above was final; only names with other letters
    // need the slower folding.
    if (std::ranges::all_of(text, [](unsigned char c) { return c < 0x80; })) return false;
    return equals_ignore_case(text, name);
}

std::string attribute_ignoring_case(xmlTextReaderPtr reader, std::string_view name) {
    std::string value;
    for (int more = xmlTextReaderMoveToFirstAttribute(reader); more == 1;
         more = xmlTextReaderMoveToNextAttribute(reader)) {
        if (named(reader, name)) {
            const auto* text = xmlTextReaderConstValue(reader);
            // The reader owns this text and may release it when it moves on, hence the copy.
            value = text != nullptr ? reinterpret_cast<const char*>(text) : "";
            break;
        }
    }
    xmlTextReaderMoveToElement(reader);
    return value;
}

/// Where and why the XML reader stopped.
struct ParseError {
    std::string message;
    int line = 0;
    int column = 0;
};

/// The XML reader's failure, or the reading's own, which is Czech.
class UnreadableXml : public std::runtime_error {
public:
    // The base class is built first, so the message is copied before `error` is moved into the
    // member.
    explicit UnreadableXml(ParseError error) : std::runtime_error(error.message), error_(std::move(error)) {}
    const ParseError& error() const { return error_; }

private:
    ParseError error_;
};

void stream_rows(const fs::path& file, const std::function<void(const ExportRow&)>& visit) {
    // `source` and `parse_error` must be declared before the reader: it holds pointers to both,
    // and is destroyed before them.
    Source source{.file = FileText(file)};
    ParseError parse_error;
    // No network, no external subset, no entity of the file's own: the text is data and nothing else.
    const std::unique_ptr<xmlTextReader, decltype(&xmlFreeTextReader)> reader(
        xmlReaderForIO(
            [](void* context, char* buffer, int length) { return static_cast<Source*>(context)->read(buffer, length); },
            nullptr, &source, nullptr, "UTF-8",
            XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        &xmlFreeTextReader);
    if (!reader) fail("Čtečku XML nelze vytvořit.");
    xmlTextReaderSetStructuredErrorHandler(
        reader.get(),
        [](void* context, auto error) {
            auto& first = *static_cast<ParseError*>(context);
            // Only the first error is kept, as later ones often just follow from it. Warnings are
            // passed over.
            if (!first.message.empty() || error == nullptr || error->level < XML_ERR_ERROR) return;
            first = {trim(error->message != nullptr ? error->message : ""), error->line, error->int2};
            if (first.message.empty()) first.message = "?";
        },
        &parse_error);

    std::vector<std::string> names;
    std::optional<ExportFields> fields;
    std::optional<ExportRow> row;
    // -1 stands for no COL yet in this row, so a DATA that comes before any COL is ignored.
    std::ptrdiff_t column = -1;
    std::size_t data_in_column = 0;
    bool in_metadata = false;
    bool in_data = false;
    const auto finish_row = [&] {
        visit(*row);
        row.reset();
    };
    int status = 0;
    while ((status = xmlTextReaderRead(reader.get())) == 1) {
        const int type = xmlTextReaderNodeType(reader.get());
        const bool empty = xmlTextReaderIsEmptyElement(reader.get()) == 1;
        if (type == XML_READER_TYPE_ELEMENT) {
            if (named(reader.get(), "METADATA")) {
                in_metadata = !empty;
            } else if (in_metadata && named(reader.get(), "FIELD")) {
                names.push_back(attribute_ignoring_case(reader.get(), "NAME"));
            } else if (named(reader.get(), "ROW")) {
                // Made once, at the first ROW, from the names known by then. Each row refers to
                // this object, so it must not be replaced between rows.
                if (!fields) fields.emplace(names);
                row.emplace(ExportRow{*fields, std::vector<std::string>(fields->names().size())});
                column = -1;
                in_data = false;
                // An empty element has no end node, so `<ROW/>` must be finished here; for the
                // same reason METADATA and DATA set their flags from `empty`.
                if (empty) finish_row();
            } else if (row && named(reader.get(), "COL")) {
                // A column opened inside a value ends that value: its text is no part of any other column.
                ++column;
                data_in_column = 0;
                in_data = false;
            } else if (row && named(reader.get(), "DATA") && column >= 0 &&
                       static_cast<std::size_t>(column) < row->values.size()) {
                // The bar is added by position, not by content: "a" and "b" give "a|b", and an
                // empty DATA followed by "b" gives "|b".
                if (data_in_column++ > 0) row->values[static_cast<std::size_t>(column)] += '|';
                in_data = !empty;
            }
        } else if (type == XML_READER_TYPE_END_ELEMENT) {
            if (named(reader.get(), "METADATA")) in_metadata = false;
            if (named(reader.get(), "DATA")) in_data = false;
            if (row && named(reader.get(), "ROW")) finish_row();
        } else if (in_data && row &&
                   (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA ||
                    type == XML_READER_TYPE_WHITESPACE || type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE)) {
            const auto* text = xmlTextReaderConstValue(reader.get());
            // Appends, because one value can arrive as several nodes, for example text followed by
            // a CDATA section.
            if (text != nullptr) row->values[static_cast<std::size_t>(column)] += reinterpret_cast<const char*>(text);
        }
    }
    if (status < 0) {
        // A failure to read the file also shows up as a parser error, so the real cause is looked
        // at first.
        if (!source.failure.empty()) fail("{}", source.failure);
        throw UnreadableXml(parse_error);
    }
}

}  // namespace

void XmlMending::feed(std::string_view text, bool last, std::string& output) {
    while (!text.empty()) {
        const char32_t c = take_char(text);
        if (!is_forbidden(c)) pending_ += c;
    }
    std::size_t at = 0;
    // Whatever is within 12 characters of the end waits for the next call. With 20 characters
    // pending, 8 are decided, and an "&" among them has its whole look-ahead present, so the
    // result does not depend on where the pieces were cut.
    const std::size_t decided =
        last ? pending_.size() : (pending_.size() > look_ahead ? pending_.size() - look_ahead : 0);
    while (at < decided) {
        const char32_t c = pending_[at++];
        if (c != '&') {
            append_char(output, c);
            continue;
        }
        std::size_t end = at;
        bool closed = false;
        while (end < pending_.size() && end - at < look_ahead) {
            if (pending_[end] == ';') {
                closed = true;
                break;
            }
            if (stops_reference(pending_[end])) break;
            ++end;
        }
        // Covers "R&D", which has no ";", and "&;", which has no name.
        if (!closed || end == at) {
            // What followed is read again as ordinary text.
            output += "&amp;";
            continue;
        }
        const std::string name = utf8_of(std::u32string_view(pending_).substr(at, end - at));
        at = end + 1;
        // The other readers of these exports decode by the same rule; the XML reader is handed a form that it reads.
        if (const auto character = xml_reference_character(name); !character) {
            output += "&amp;" + name + ";";
        } else if (*character == U' ') {
            output += ' ';
        } else {
            std::string plain = name;
            // XML's syntax for references has no plus sign, so an accepted name of "#+65" goes out
            // as "&#65;".
            std::erase(plain, '+');
            output += "&" + plain + ";";
        }
    }
    // Erases up to `at`, not `decided`, because a reference that began before the limit may have
    // ended beyond it.
    pending_.erase(0, at);
}

ExportFields::ExportFields(std::vector<std::string> names) : names_(std::move(names)) {
    for (std::size_t i = 0; i < names_.size(); ++i) positions_[fold_case(names_[i])].push_back(i);
}

// The answer is remembered under the spelling asked for, misses included. The stored pointers stay
// valid because `positions_` is not changed after construction and `none` is static. This const
// method writes to `asked_`, so calls on one object must not run at the same time.
const std::vector<std::size_t>& ExportFields::positions(std::string_view name) const {
    static const std::vector<std::size_t> none;
    if (const auto asked = asked_.find(name); asked != asked_.end()) return *asked->second;
    const auto found = positions_.find(fold_case(name));
    const auto& positions = found == positions_.end() ? none : found->second;
    asked_.emplace(std::string(name), &positions);
    return positions;
}

// When a name repeats, the last value that is not empty wins: "7" and "9" give "9", while "7" and
// an empty one give "7". The view points into `values` and lasts no longer than they do.
std::string_view ExportRow::get(std::string_view name) const {
    std::string_view value;
    for (const std::size_t position : fields.positions(name)) {
        if (!values[position].empty()) value = values[position];
    }
    return value;
}

std::string_view ExportRow::get_any(std::initializer_list<std::string_view> names) const {
    for (const std::string_view name : names) {
        if (const auto value = get(name); !value.empty()) return value;
    }
    return {};
}

std::optional<fs::path> find_ignoring_case(const fs::path& folder, std::string_view name) {
    // The exact spelling goes first and spares the search of the folder. Otherwise the first match
    // in directory order is taken, and that order is unspecified.
    if (platform::is_file(folder / name)) return folder / name;
    const std::string wanted = fold_case(name);
    std::error_code error;
    // A folder that cannot be opened or read to its end counts as not having the file; no
    // exception comes from the listing.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (it->is_regular_file(ignored) && fold_case(it->path().filename().string()) == wanted) return it->path();
    }
    return std::nullopt;
}

void stream_export_rows(const fs::path& folder, std::string_view name,
                        const std::function<void(const ExportRow&)>& visit) {
    const auto file = find_ignoring_case(folder, name);
    if (!file) return;
    // What the rows are taken to fails as itself; only the reading is the file's fault.
    std::exception_ptr visit_failure;
    const auto guarded = [&](const ExportRow& row) {
        try {
            visit(row);
        } catch (...) {
            // Noted before the exception passes on, because the handlers below could not otherwise
            // tell a `std::runtime_error` of `visit` from one of the reading.
            visit_failure = std::current_exception();
            throw;
        }
    };
    try {
        // `UnreadableXml` derives from `std::runtime_error`, so its handler has to stay ahead of
        // the general one.
        stream_rows(*file, guarded);
    } catch (const UnreadableXml& cause) {
        if (visit_failure) std::rethrow_exception(visit_failure);
        const auto& error = cause.error();
        // A line of 0 means that the parser gave no position, so none is mentioned.
        if (error.line > 0)
            throw ExportReadFailure(
                fmt::format("Soubor {} není platné XML: chyba na řádku {}, pozici {}.", name, error.line, error.column),
                error.message);
        throw ExportReadFailure(fmt::format("Soubor {} není platné XML.", name), error.message);
    } catch (const std::runtime_error& cause) {
        if (visit_failure) std::rethrow_exception(visit_failure);
        // The cause continues the sentence: "nelze otevřít" becomes "Soubor Cesty.xml nelze
        // otevřít."
        throw ExportReadFailure(fmt::format("Soubor {} {}.", name, cause.what()), "");
    }
}

}  // namespace talvoran::legacy_import
