/*
 * Turns a database error number, and the server's own words where given, into a Czech cause and
 * advice for a stopped restore or take-over. The number is sorted into a `DbError::Cause`, and one
 * of two parallel switches, one worded for the restore and one for the take-over, supplies the
 * texts. The overloads that also get the words first ask whether temporary space or the disk ran
 * out, which a number alone may not tell. Two further functions find the error number in the
 * output of the client and dump tools.
 */
#include "features/backup/server_causes.h"

#include <charconv>
#include <regex>

#include "db/error.h"
#include "db/temporary_space.h"

namespace talvoran::backup {

namespace {

using Cause = DbError::Cause;

/// A full disk of the server's data, told however the server said it, is a file it could not write.
Cause cause_of(unsigned code, std::string_view said) {
    // The disk check comes before the number, so a full disk ends as `server_file`, with its
    // advice to free space, even where `DbError::cause_of` would sort the number elsewhere.
    return ran_out_of_disk_space(code, said) ? Cause::server_file : DbError::cause_of(code);
}

// The texts are literals, so the views in the result stay valid for the whole run. The switch has
// no default: a cause added to the enum needs its own case here and in `take_over_cause_of`, or it
// ends in the empty pair at the bottom.
ServerCause restore_cause(Cause cause) {
    switch (cause) {
        case Cause::held_elsewhere:
            return {
                "tabulky praxe drží jiné spojení s databází (dlouho běžící sestava nebo neukončená práce či "
                "otevřená transakce jiné stanice) a obnova se k nim nedostala včas",
                "Počkejte, až sestava doběhne a ostatní stanice dokončí rozpracovanou práci, a obnovu spusťte "
                "znovu."};
        case Cause::server_file:
            return {
                "databázový server nemohl zapsat nebo přečíst svůj soubor (dočasný soubor nebo soubor tabulky), "
                "nejčastěji proto, že je jeho disk plný nebo že jeho dočasnou složku mezitím někdo vyprázdnil",
                "Uvolněte místo na disku databázového serveru a obnovu spusťte znovu."};
        case Cause::server_memory:
            return {"databázovému serveru nestačila paměť",
                    "Ukončete na serveru jinou náročnou práci a obnovu spusťte znovu."};
        case Cause::interrupted:
            return {"příkaz obnovy na databázovém serveru přerušil jeho správce nebo jiný program",
                    "Obnovu spusťte znovu."};
        case Cause::access_denied:
            return {"účet programu nemá na databázovém serveru právo, které obnova potřebuje",
                    "Požádejte správce databázového serveru o práva k databázi praxe a obnovu spusťte znovu."};
        case Cause::too_many_connections:
            return {"databázový server nepřijal další spojení, má jich otevřeno nejvíce, kolik smí",
                    "Ukončete program na některé stanici a obnovu spusťte znovu."};
        case Cause::connection_lost:
            return {"spojení s databázovým serverem se přerušilo",
                    "Zkontrolujte, že databázový server běží, a obnovu spusťte znovu."};
        case Cause::other:
            break;
    }
    return {"", ""};
}

// Takes the same causes in the same order as `restore_cause`, so a change to one switch usually
// belongs in the other too. The advice differs in what the user is told to start again.
ServerCause take_over_cause_of(Cause cause) {
    switch (cause) {
        case Cause::held_elsewhere:
            return {
                "záznamy praxe drží jiné spojení s databází (neukončená práce či otevřená transakce jiné stanice nebo "
                "dlouho běžící sestava) a převzetí se k nim nedostalo včas",
                "Počkejte, až ostatní stanice dokončí rozpracovanou práci a sestavy doběhnou, a převzetí spusťte "
                "znovu."};
        case Cause::server_file:
            return {
                "databázový server nemohl zapsat nebo přečíst svůj soubor (dočasný soubor nebo soubor tabulky), "
                "nejčastěji proto, že je jeho disk plný",
                "Uvolněte místo na disku databázového serveru a převzetí spusťte znovu."};
        case Cause::server_memory:
            return {"databázovému serveru nestačila paměť",
                    "Ukončete na serveru jinou náročnou práci a převzetí spusťte znovu."};
        case Cause::interrupted:
            return {"příkaz převzetí na databázovém serveru přerušil jeho správce nebo jiný program",
                    "Převzetí spusťte znovu."};
        case Cause::access_denied:
            return {"účet programu nemá na databázovém serveru právo, které převzetí potřebuje",
                    "Požádejte správce databázového serveru o práva k databázi praxe a převzetí spusťte znovu."};
        case Cause::too_many_connections:
            return {"databázový server nepřijal další spojení, má jich otevřeno nejvíce, kolik smí",
                    "Ukončete program na některé stanici a převzetí spusťte znovu."};
        case Cause::connection_lost:
            return {"spojení s databázovým serverem se přerušilo",
                    "Zkontrolujte, že databázový server běží, a převzetí spusťte znovu."};
        case Cause::other:
            break;
    }
    return {"", ""};
}

}  // namespace

// Goes by the number alone. A full disk or temporary folder that shows only in the server's words
// is not recognised here; the longer overload sees it.
ServerCause server_cause(unsigned code) {
    return restore_cause(DbError::cause_of(code));
}

ServerCause take_over_cause(unsigned code) {
    return take_over_cause_of(DbError::cause_of(code));
}

ServerCause server_cause(unsigned code, std::string_view said, const std::vector<std::string>& temporary_folders) {
    // A statement that the server refused for want of room is no fault of the backup.
    if (!ran_out_of_temporary_space(code, said, temporary_folders)) return restore_cause(cause_of(code, said));
    // The temporary folder is tested first because this advice points to tmpdir, while the texts
    // of `restore_cause` send the reader to the server's disk.
    return {"databázovému serveru došlo místo pro jeho dočasné soubory (jeho dočasná složka je plná)",
            "Uvolněte místo v dočasné složce databázového serveru (nastavení tmpdir), nebo mu ji nastavte na disk s "
            "dostatkem místa, a obnovu spusťte znovu."};
}

ServerCause take_over_cause(unsigned code, std::string_view said, const std::vector<std::string>& temporary_folders) {
    // Same order as for the restore: temporary space, then the disk, then the number.
    if (!ran_out_of_temporary_space(code, said, temporary_folders)) return take_over_cause_of(cause_of(code, said));
    return {"databázovému serveru došlo místo pro jeho dočasné soubory (jeho dočasná složka je plná)",
            "Uvolněte místo v dočasné složce databázového serveru (nastavení tmpdir), nebo mu ji nastavte na disk s "
            "dostatkem místa, a převzetí spusťte znovu."};
}

std::optional<unsigned> client_error_code(std::string_view errors) {
    const auto at = errors.find("ERROR ");
    if (at == std::string_view::npos) return std::nullopt;
    // Skips the six characters of "ERROR ": from "ERROR 1045 (28000)" this leaves "1045 (28000)",
    // and `from_chars` stops at the space with 1045.
    const std::string_view digits = errors.substr(at + 6);
    unsigned code = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
    // A word with no digits after it, or a number too large for `unsigned`, gives nothing; later
    // "ERROR " lines are not tried.
    if (error != std::errc() || end == digits.data()) return std::nullopt;
    return code;
}

std::optional<unsigned> dump_error_code(const std::string& errors) {
    // The first two forms put the number in group 1 and need a colon after it. The bracketed form
    // puts it in group 2 and takes exactly four digits, followed by white space or the end, so
    // that longer numbers in brackets do not pass for a code. Case matters in all three.
    static const std::regex numbered(R"((?:Got error: |Error )(\d+):|\((\d{4})\)(?:\s|$))");
    std::smatch found;
    if (!std::regex_search(errors, found, numbered)) return std::nullopt;
    // A match fills just one of the two groups, and `stoul` would throw on the empty text of the
    // other.
    return static_cast<unsigned>(std::stoul(found[1].matched ? found[1].str() : found[2].str()));
}

}  // namespace talvoran::backup
