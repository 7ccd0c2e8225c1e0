/*
 * Maps ATC codes to Czech names with three fixed in-memory tables keyed by five, three and seven
 * characters. A group lookup widens step by step: it tries the five-character table, then the
 * three-character one, and ends in a text built from the code itself. A substance lookup has no
 * such fallback and gives an empty string for a code outside its table. The tables are built once,
 * on first use, and are only read afterwards, so the lookups share no state that changes.
 */
#include "features/drug_agency/atc_codes.h"

#include <map>

#include "core/text.h"

namespace talvoran::drug_agency {

namespace {

using Table = std::map<std::string, std::string, std::less<>>;

// The static local is filled on the first call and lives to the end of the program, so the
// returned reference stays usable. Keys must be five upper-case characters, because the lookup
// upper-cases the code before it searches. A key entered twice would silently leave one entry in
// the map.
const Table& subgroups() {
    static const Table table = {
        {"A02BC", "Inhibitory protonové pumpy – PPI (A02BC)"},
        {"A04AA", "Antiemetika – antagonisté serotoninových 5-HT3 receptorů (A04AA)"},
        {"A10BA", "Perorální antidiabetika – biguanidy (A10BA)"},
        {"A12BA", "Draslík – minerální doplňky (A12BA)"},
        {"A12CC", "Hořčík – minerální doplňky (A12CC)"},
        {"B01AB", "Antitrombotika – heparinová skupina (B01AB)"},
        {"B01AC", "Antiagregancia kromě heparinu (B01AC)"},
        {"B01AF", "Antitrombotika – přímé inhibitory faktoru Xa (B01AF)"},
        {"B03BB", "Antianemika – kyselina listová a deriváty (B03BB)"},
        {"C07AB", "Betablokátory selektivní (C07AB)"},
        {"C08CA", "Blokátory kalciových kanálů – dihydropyridiny (C08CA)"},
        {"C09AA", "ACE inhibitory, samotné (C09AA)"},
        {"C09BA", "ACE inhibitory a diuretika (C09BA)"},
        {"C09CA", "Antagonisté angiotenzinu II – sartany (C09CA)"},
        {"C09DA", "Antagonisté angiotenzinu II (sartany) a diuretika (C09DA)"},
        {"C10AA", "Inhibitory HMG-CoA reduktázy – statiny (C10AA)"},
        {"H02AB", "Kortikosteroidy pro systémovou aplikaci – glukokortikoidy (H02AB)"},
        {"J01CA", "Antibiotika – peniciliny se širokým spektrem (J01CA)"},
        {"J01CR", "Antibiotika – kombinace penicilinů vč. inhibitorů beta-laktamáz (J01CR)"},
        {"J01EE", "Kombinace sulfonamidů a trimethoprimu – kotrimoxazol (J01EE)"},
        {"J01FA", "Antibiotika – makrolidy (J01FA)"},
        {"J05AB", "Antivirotika – nukleosidy a nukleotidy (J05AB)"},
        {"L04AA", "Selektivní imunosupresiva (L04AA)"},
        {"L04AD", "Imunosupresiva – inhibitory kalcineurinu (L04AD)"},
        {"M01AB", "Nesteroidní antiflogistika – deriváty kys. octové (M01AB)"},
        {"M01AE", "Nesteroidní antiflogistika – deriváty kys. propionové (M01AE)"},
        {"M04AA", "Antiuratika – přípravky tlumící tvorbu kyseliny močové (M04AA)"},
        {"N02BA", "Analgetika – kyselina salicylová a deriváty (N02BA)"},
        {"N02BE", "Analgetika a antipyretika – anilidy (N02BE)"},
        {"N05BA", "Anxiolytika – deriváty benzodiazepinu (N05BA)"},
        {"N06AB", "Antidepresiva – selektivní inhibitory zpětného vychytávání serotoninu SSRI (N06AB)"},
        {"R03AC", "Selektivní beta-2-mimetika k inhalaci (R03AC)"},
        {"R06AE", "Antihistaminika pro systémovou aplikaci – deriváty piperazinu (R06AE)"},
        {"R06AX", "Ostatní antihistaminika pro systémovou aplikaci (R06AX)"},
    };
    return table;
}

// Holds the first three characters of each key in subgroups(), so a code missing there, such as
// C09XX, can still be named by C09. A subgroup added with a new prefix needs a line here to keep
// that.
const Table& groups() {
    static const Table table = {
        {"A02", "Léčiva k terapii onemocnění spojených s poruchou acidity (A02)"},
        {"A04", "Antiemetika a antinauzeika (A04)"},
        {"A10", "Léčiva k terapii diabetu (A10)"},
        {"A12", "Minerální doplňky (A12)"},
        {"B01", "Antitrombotika (B01)"},
        {"B03", "Antianemika (B03)"},
        {"C07", "Betablokátory (C07)"},
        {"C08", "Blokátory kalciových kanálů (C08)"},
        {"C09", "Léčiva ovlivňující renin-angiotenzinový systém (C09)"},
        {"C10", "Hypolipidemika (C10)"},
        {"H02", "Kortikosteroidy pro systémovou aplikaci (H02)"},
        {"J01", "Antibakteriální léčiva pro systémovou aplikaci (J01)"},
        {"J05", "Antivirotika pro systémovou aplikaci (J05)"},
        {"L04", "Imunosupresiva (L04)"},
        {"M01", "Antiflogistika a antirevmatika (M01)"},
        {"M04", "Antiuratika (M04)"},
        {"N02", "Analgetika (N02)"},
        {"N05", "Psycholeptika (N05)"},
        {"N06", "Psychoanaleptika (N06)"},
        {"R03", "Antiastmatika (R03)"},
        {"R06", "Antihistaminika pro systémovou aplikaci (R06)"},
    };
    return table;
}

// Covers fewer codes than the group tables: J01CA04 has a group name through J01CA but no entry
// here, so its substance name is empty. Several codes may share one name, as A12CC02 and A12CC30
// do.
const Table& substances() {
    static const Table table = {
        {"A02BC01", "Omeprazol"},
        {"A02BC02", "Pantoprazol"},
        {"A02BC05", "Esomeprazol"},
        {"A04AA01", "Ondansetron"},
        {"A10BA02", "Metformin"},
        {"A12BA01", "Draslík (chlorid draselný)"},
        {"A12BA02", "Draslík (chlorid draselný)"},
        {"A12CC02", "Hořčík (soli hořčíku)"},
        {"A12CC04", "Hořčík (soli hořčíku)"},
        {"A12CC06", "Hořčík (soli hořčíku)"},
        {"A12CC30", "Hořčík (soli hořčíku)"},
        {"B01AB05", "Enoxaparin"},
        {"B01AB06", "Nadroparin"},
        {"B01AC06", "Kyselina acetylsalicylová"},
        {"B01AF01", "Rivaroxaban"},
        {"B01AF02", "Apixaban"},
        {"B03BB01", "Kyselina listová"},
        {"C07AB02", "Metoprolol"},
        {"C07AB07", "Bisoprolol"},
        {"C08CA01", "Amlodipin"},
        {"C09AA04", "Perindopril"},
        {"C09AA05", "Ramipril"},
        {"C09CA07", "Telmisartan"},
        {"C09DA07", "Telmisartan a diuretika"},
        {"C10AA05", "Atorvastatin"},
        {"C10AA07", "Rosuvastatin"},
        {"H02AB04", "Methylprednisolon"},
        {"H02AB06", "Prednison"},
        {"J01EE01", "Sulfamethoxazol a trimethoprim"},
        {"J05AB01", "Aciklovir"},
        {"J05AB11", "Valaciklovir"},
        {"L04AA06", "Kyselina mykofenolová"},
        {"L04AD01", "Cyklosporin"},
        {"L04AD02", "Takrolimus"},
        {"M04AA01", "Alopurinol"},
        {"M04AA03", "Febuxostat"},
        {"R06AE07", "Cetirizin"},
        {"R06AE09", "Levocetirizin"},
        {"R06AX26", "Fexofenadin"},
        {"R06AX27", "Desloratadin"},
        {"R06AX28", "Rupafin / Rupatadin"},
        {"R06AX29", "Bilastin"},
    };
    return table;
}

}  // namespace

// Goes from the narrowest name to the widest. C09AA05 is cut to C09AA and found at once; C09XX01
// misses there and is found as C09; V03AB misses both and becomes "Skupina ATC V03AB".
std::string atc_group_name(std::string_view code) {
    const std::string five = to_upper(truncate_chars(code, 5));
    const std::string three = to_upper(truncate_chars(code, 3));
    // Codes shorter than five characters skip this table, so A10 goes straight to the
    // three-character one.
    if (five.size() == 5) {
        if (const auto found = subgroups().find(five); found != subgroups().end()) return found->second;
    }
    if (three.size() == 3) {
        if (const auto found = groups().find(three); found != groups().end()) return found->second;
    }
    // A short or unknown code is still shown to the reader, so A1 gives "Skupina ATC A1"; only an
    // empty code reaches the last line.
    if (!five.empty()) return "Skupina ATC " + five;
    return "Nezařazená ATC skupina";
}

std::string atc_substance_name(std::string_view code) {
    // Trimming comes before the cut, since leading spaces would otherwise take up some of the
    // seven characters. A longer code is looked up by its first seven.
    const std::string key = to_upper(truncate_chars(trim_view(code), 7));
    // A shorter code, such as C09AA, stands for a group rather than a substance and cannot match a
    // seven-character key.
    if (key.size() != 7) return "";
    const auto found = substances().find(key);
    return found == substances().end() ? "" : found->second;
}

}  // namespace talvoran::drug_agency
