/*
 * Checks a freshly migrated database against a hand-kept description of its tables, reading the
 * real state back from information_schema. Both sides are turned into the same short text lines:
 * the description goes through `expected_columns` and `reported_type`, the server's rows through
 * `columns_of`, `keys_of` and `foreign_keys_of`, and gmock compares the lists. The tests share one
 * database, migrated once before the first of them, and each opens its own connection to it. A
 * test that writes must therefore leave the tables as it found them. A migration that changes a
 * listed table needs the same change in `expected_tables`.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "support/workstation.h"

namespace talvoran::test {
namespace {

using testing::IsSupersetOf;
using testing::UnorderedElementsAreArray;

/// A table as an up-to-date database holds it. Each line of `columns` is one column: its name, its type as declared,
/// "NOT NULL" where it refuses NULL, and "= " with its default where it has one.
struct ExpectedTable {
    // The table's name exactly as information_schema stores it. It is bound into the queries of
    // the fixture and shown in the trace of a failure, so a misspelt name shows up as a missing
    // table. It views a string literal, which lives as long as the program, so nothing here owns
    // or copies text.
    std::string_view name;
    // Read line by line by `expected_columns`. Padding between the parts and the depth of the
    // indentation carry no meaning, so a line set one space deeper parses like its neighbours. The
    // order inside a line does matter: name, type, "NOT NULL", then "= " and the default. The
    // order of the lines does not, since the comparison ignores it.
    std::string_view columns;
    // Written exactly as `keys_of` renders an index, because the two are compared as plain text: a
    // comma and one space between columns, " DESC" after a descending one, and no name for the
    // primary key. These are the indexes the table must have at least; others found in the
    // database are accepted.
    std::vector<std::string_view> keys;
    // Written exactly as `foreign_keys_of` renders a constraint. Unlike `keys`, this list has to
    // be complete: an empty one states that the table has no foreign key at all. Each entry names
    // a single column and ends with the delete rule as the server spells it, such as "CASCADE" or
    // "SET NULL". The update rule is not part of the text and is not compared.
    std::vector<std::string_view> foreign_keys;
};

// clang-format off
const ExpectedTable expected_tables[] = {
    {"db_migrace",
     R"(
            verze            INT UNSIGNED  NOT NULL
            kod_migrace      VARCHAR(80)   NOT NULL
            popis            VARCHAR(255)  NOT NULL  = ''
            verze_aplikace   VARCHAR(30)   NOT NULL  = '0.1.0'
            aplikovano       DATETIME      NOT NULL  = current_timestamp()
)",
     {"PRIMARY KEY (verze)",
      "UNIQUE kod_migrace (kod_migrace)"},
     {}},
    {"sifrovaci_klic",
     R"(
            id     TINYINT(3) UNSIGNED  NOT NULL
            klic   VARBINARY(32)     NOT NULL
)",
     {"PRIMARY KEY (id)"},
     {}},
    {"stav_dat",
     R"(
            id         TINYINT(3) UNSIGNED  NOT NULL
            generace   CHAR(36)          NOT NULL
)",
     {"PRIMARY KEY (id)"},
     {}},
    {"ciselniky_razitka",
     R"(
            tabulka   VARCHAR(64)  NOT NULL
            razitko   CHAR(36)     NOT NULL
)",
     {"PRIMARY KEY (tabulka)"},
     {}},
    {"pacienti_pocty",
     R"(
            pacient_id               BIGINT UNSIGNED  NOT NULL
            navstevy                 BIGINT           NOT NULL  = 0
            posledni_navsteva        DATE
            nejvyssi_pracoviste_id   INT UNSIGNED
            vykony                   BIGINT           NOT NULL  = 0
            recepty                  BIGINT           NOT NULL  = 0
            zulp                     BIGINT           NOT NULL  = 0
            ockovani                 BIGINT           NOT NULL  = 0
            neschopenky              BIGINT           NOT NULL  = 0
)",
     {"PRIMARY KEY (pacient_id)"},
     {}},
    {"cis_verze",
     R"(
            id                INT UNSIGNED  NOT NULL
            ciselnik_kod      VARCHAR(40)   NOT NULL
            verze             VARCHAR(40)
            datum_platnosti   DATE
            zdroj_url         VARCHAR(255)
            aktualizovano     DATETIME      NOT NULL  = current_timestamp()
)",
     {"PRIMARY KEY (id)",
      "UNIQUE ciselnik_kod (ciselnik_kod)"},
     {}},
    {"cis_mkn10",
     R"(
            kod               VARCHAR(10)   NOT NULL
            znak_hvezdicka    VARCHAR(5)
            pohlavi_omezeni   VARCHAR(5)
            vek_od            VARCHAR(10)
            vek_do            VARCHAR(10)
            nazev             VARCHAR(255)  NOT NULL
)",
     {"PRIMARY KEY (kod)",
      "KEY idx_cis_mkn10_nazev (nazev)"},
     {}},
    {"cis_odbornosti",
     R"(
            kod                   VARCHAR(3)     NOT NULL
            nazev                 VARCHAR(150)   NOT NULL
            pausal_hosp_1         DECIMAL(10,2)
            pausal_hosp_2         DECIMAL(10,2)
            pausal_amb_1          DECIMAL(10,2)
            pausal_amb_2          DECIMAL(10,2)
            obecnejsi_odbornost   VARCHAR(3)
            ph3                   VARCHAR(20)
            ph4                   VARCHAR(20)
            ph5                   VARCHAR(20)
)",
     {"PRIMARY KEY (kod)"},
     {}},
    {"cis_omezeni_odbornosti",
     R"(
            oznaceni            VARCHAR(10)   NOT NULL
            nazev               VARCHAR(255)
            kontrolovat         CHAR(1)
            odbornosti_seznam   VARCHAR(150)
)",
     {"PRIMARY KEY (oznaceni)"},
     {}},
    {"cis_vykony",
     R"(
            kod                        VARCHAR(5)     NOT NULL
            odbornost_autorska         VARCHAR(3)
            omezeni_mistem             VARCHAR(10)
            omezeni_odbornosti         VARCHAR(100)
            nazev                      VARCHAR(255)   NOT NULL
            vysvetlivky                TEXT
            zum_zulp_indikace          VARCHAR(5)
            trvani_vykonu_min          INT
            cas_nositele_min           INT
            pmz_body                   INT
            pma_kc                     DECIMAL(10,2)
            priznak_kapitace           VARCHAR(5)
            body                       INT            NOT NULL  = 0
            kategorie_uhrady           VARCHAR(5)
            castecna_uhrada_mat_proc   DECIMAL(5,2)
            castecna_uhrada_bod_proc   DECIMAL(5,2)
)",
     {"PRIMARY KEY (kod)",
      "KEY idx_cis_vykony_nazev (nazev)"},
     {}},
    {"cis_vykony_omezeni",
     R"(
            id_fo            VARCHAR(15)  NOT NULL
            kod_vykonu       VARCHAR(5)   NOT NULL
            max_pocet        INT          NOT NULL  = 1
            obdobi           VARCHAR(30)
            podminka_pocet   INT
)",
     {"PRIMARY KEY (id_fo)",
      "KEY idx_cis_vykfrom_kod (kod_vykonu)"},
     {}},
    {"cis_vzp_leky",
     R"(
            kod                        VARCHAR(7)     NOT NULL
            nazev                      VARCHAR(255)   NOT NULL
            doplnek                    VARCHAR(255)
            cesta_podani               VARCHAR(30)
            forma                      VARCHAR(60)
            baleni                     VARCHAR(40)
            sila                       VARCHAR(60)
            obal                       VARCHAR(30)
            vyrobce                    VARCHAR(50)
            zeme_vyrobce               VARCHAR(10)
            drzitel_registrace         VARCHAR(50)
            zeme_drzitele              VARCHAR(10)
            atc                        VARCHAR(15)
            stav_registrace            VARCHAR(10)
            zpusob_vydani              VARCHAR(10)
            zvl_polozka                VARCHAR(5)
            max_cena_konecna           DECIMAL(12,2)
            orientacni_cena            DECIMAL(12,2)
            uhrada_1                   DECIMAL(12,2)
            limit_1                    VARCHAR(5)
            omezeni_1                  VARCHAR(60)
            indikace_1                 VARCHAR(5)
            zpusob_uhrady_1            VARCHAR(5)
            doplatek_zapocitatelny_1   DECIMAL(12,2)
            uhrada_2                   DECIMAL(12,2)
            limit_2                    VARCHAR(5)
            omezeni_2                  VARCHAR(60)
            indikace_2                 VARCHAR(5)
            zpusob_uhrady_2            VARCHAR(5)
            doplatek_zapocitatelny_2   DECIMAL(12,2)
            uhrada_3                   DECIMAL(12,2)
            limit_3                    VARCHAR(5)
            omezeni_3                  VARCHAR(60)
            indikace_3                 VARCHAR(5)
            zpusob_uhrady_3            VARCHAR(5)
            doplatek_zapocitatelny_3   DECIMAL(12,2)
            pocet_davek_ockovani       DECIMAL(8,2)
            datum_zmeny                VARCHAR(20)
)",
     {"PRIMARY KEY (kod)",
      "KEY idx_cis_vzp_leky_nazev (nazev)",
      "KEY idx_cis_vzp_leky_atc (atc)"},
     {}},
    {"cis_vzp_ambuleky",
     R"(
            kod                        VARCHAR(7)     NOT NULL
            nazev                      VARCHAR(255)   NOT NULL
            doplnek                    VARCHAR(255)
            sila                       VARCHAR(40)
            jednotka                   VARCHAR(20)
            drzitel                    VARCHAR(30)
            zeme_drzitele              VARCHAR(10)
            orientacni_cena            DECIMAL(12,2)
            limit_1                    VARCHAR(5)
            omezeni_1                  VARCHAR(60)
            indikace_1                 VARCHAR(5)
            dnc                        VARCHAR(5)
            atc                        VARCHAR(15)
            zapocitatelny_doplatek_1   DECIMAL(12,2)
            uhrada_2                   DECIMAL(12,2)
            zapocitatelny_doplatek_2   DECIMAL(12,2)
            limit_2                    VARCHAR(5)
            omezeni_2                  VARCHAR(60)
            indikace_2                 VARCHAR(5)
            ekv_uhrada_2               DECIMAL(12,2)
            lekova_forma               VARCHAR(20)
            uhrada_vzp                 DECIMAL(12,2)
            ekvivalent_t               DECIMAL(12,2)
            pozitivni_list             VARCHAR(5)
            kategorie                  VARCHAR(5)
            kategorie_pocet            INT
)",
     {"PRIMARY KEY (kod)",
      "KEY idx_cis_vzp_ambuleky_nazev (nazev)",
      "KEY idx_cis_vzp_ambuleky_atc (atc)"},
     {}},
    {"cis_vzp_ivlp",
     R"(
            kod                VARCHAR(7)     NOT NULL
            nazev              VARCHAR(255)   NOT NULL
            doplnek            VARCHAR(255)
            typ_podskupiny     VARCHAR(10)
            merna_jednotka     VARCHAR(20)
            mnozstvi           VARCHAR(30)
            uhrada_1           DECIMAL(12,2)
            uhrada_proc        DECIMAL(6,2)
            taxa_laborum_ind   VARCHAR(5)
            taxa_laborum_kc    DECIMAL(10,2)
            limit_1            VARCHAR(5)
            omezeni_1          VARCHAR(60)
            atc                VARCHAR(15)
)",
     {"PRIMARY KEY (kod)",
      "KEY idx_cis_vzp_ivlp_nazev (nazev)"},
     {}},
    {"cis_vzp_pzt",
     R"(
            kod                   VARCHAR(7)     NOT NULL
            puvodni_kod           VARCHAR(15)
            nazev                 VARCHAR(255)   NOT NULL
            doplnek               VARCHAR(255)
            vyrobce               VARCHAR(50)
            zeme_vyrobce          VARCHAR(10)
            ohlasovatel           VARCHAR(100)
            merna_jednotka        VARCHAR(20)
            pocet_mj_v_baleni     VARCHAR(20)
            typ_baleni            VARCHAR(20)
            max_uhrada_vzp        DECIMAL(12,2)
            konecna_cena_mfc      DECIMAL(12,2)
            zpusob_uhrady         VARCHAR(10)
            uhrada_proc           DECIMAL(6,2)
            preskripcni_omezeni   VARCHAR(100)
            uzitna_doba           VARCHAR(30)
            pocet_mj_za_udo       DECIMAL(10,2)
            skupina_postizeni     VARCHAR(20)
            uhradova_skupina      VARCHAR(20)
            kategorie             VARCHAR(10)
            zvl_polozka           VARCHAR(5)
            datum_zmeny           VARCHAR(20)
)",
     {"PRIMARY KEY (kod)",
      "KEY idx_cis_vzp_pzt_nazev (nazev)"},
     {}},
    {"cis_vzp_stomag",
     R"(
            kod                    VARCHAR(7)     NOT NULL
            nazev                  VARCHAR(255)   NOT NULL
            merna_jednotka         VARCHAR(20)
            max_uhrada_vzp         DECIMAL(12,2)
            orientacni_cena        DECIMAL(12,2)
            kalkulace_laborator    DECIMAL(12,2)
            kalkulace_ordinace     DECIMAL(12,2)
            zpusob_uhrady          VARCHAR(10)
            uhrada_proc            DECIMAL(6,2)
            zivotnost              VARCHAR(20)
            sledovani_zivotnosti   CHAR(1)
            povinny_kvadrant       CHAR(1)
            povinny_zub            CHAR(1)
            lokalizace             VARCHAR(20)
            datum_zmeny            VARCHAR(20)
)",
     {"PRIMARY KEY (kod)"},
     {}},
    {"cis_sukl_lp",
     R"(
            kod_sukl             VARCHAR(7)     NOT NULL
            hlasi_se             CHAR(1)
            nazev                VARCHAR(255)   NOT NULL
            sila                 VARCHAR(80)
            forma                VARCHAR(80)
            baleni               VARCHAR(60)
            cesta                VARCHAR(40)
            doplnek              VARCHAR(255)
            obal                 VARCHAR(40)
            drzitel              VARCHAR(50)
            zeme_drzitele        VARCHAR(10)
            stav_registrace      VARCHAR(10)
            indikacni_skupina    VARCHAR(20)
            atc_who              VARCHAR(15)
            registracni_cislo    VARCHAR(50)
            ddd_mnozstvi         VARCHAR(30)
            ddd_jednotka         VARCHAR(20)
            ddd_pocet_v_baleni   DECIMAL(12,4)
            typ_vydeje           VARCHAR(10)
            zavislost_skupina    VARCHAR(10)
            nazev_registrovany   VARCHAR(255)
            lecive_latky         TEXT
            dodavky_aktivni      VARCHAR(5)
            ean                  VARCHAR(255)
            expirace             VARCHAR(20)
            expirace_typ         CHAR(1)
)",
     {"PRIMARY KEY (kod_sukl)",
      "KEY idx_cis_sukl_lp_nazev (nazev)",
      "KEY idx_cis_sukl_lp_atc (atc_who)"},
     {}},
    {"cis_sukl_odbornosti",
     R"(
            kod     VARCHAR(10)   NOT NULL
            popis   VARCHAR(255)  NOT NULL
)",
     {"PRIMARY KEY (kod)"},
     {}},
    {"cis_sukl_kraje",
     R"(
            kod     VARCHAR(10)   NOT NULL
            nazev   VARCHAR(100)  NOT NULL
)",
     {"PRIMARY KEY (kod)"},
     {}},
    {"cis_pobocky_vzp",
     R"(
            cpo                 VARCHAR(10)   NOT NULL
            nazev               VARCHAR(150)  NOT NULL
            adresa_1            VARCHAR(150)
            adresa_2            VARCHAR(150)
            psc                 VARCHAR(10)
            banka_nazev         VARCHAR(100)
            cislo_uctu          VARCHAR(50)
            smerovy_kod_banky   VARCHAR(10)
            banka_adresa_1      VARCHAR(150)
            banka_adresa_2      VARCHAR(150)
            banka_psc           VARCHAR(15)
)",
     {"PRIMARY KEY (cpo)"},
     {}},
    {"cis_platna_icp",
     R"(
            icp                VARCHAR(10)   NOT NULL
            odb                VARCHAR(10)
            platnost_od        VARCHAR(20)
            platnost_do        VARCHAR(20)
            nazev_zarizeni     VARCHAR(255)
            nazev_pracoviste   VARCHAR(255)
            ulice              VARCHAR(150)
            obec               VARCHAR(150)
            psc                VARCHAR(10)
            priznak            VARCHAR(20)
)",
     {"PRIMARY KEY (icp)",
      "KEY idx_cis_platna_icp_odb (odb)",
      "KEY idx_cis_platna_icp_nazev_prac (nazev_pracoviste)",
      "KEY idx_cis_platna_icp_nazev_zar (nazev_zarizeni)",
      "KEY idx_cis_platna_icp_obec (obec)"},
     {}},
    {"cis_doprava",
     R"(
            kod             VARCHAR(10)    NOT NULL
            nazev           VARCHAR(150)   NOT NULL
            popis           TEXT
            cas_lekare      DECIMAL(10,2)
            cas_ostatni     DECIMAL(10,2)
            pmn             DECIMAL(10,2)
            pzn             DECIMAL(10,2)
            rezie           DECIMAL(10,2)
            body            DECIMAL(10,2)
            cena_kc         DECIMAL(10,2)
            cislo_dokladu   INT
            pvkm            VARCHAR(5)
            pvkc            VARCHAR(5)
            vakm            VARCHAR(5)
            vakc            VARCHAR(5)
            smsaz           VARCHAR(5)
            smbod           VARCHAR(5)
            smpau           VARCHAR(5)
            smpmn           VARCHAR(5)
            minuh           INT
            drun            INT
            druk            INT
            rez1            DECIMAL(10,2)
            rez2            DECIMAL(10,2)
            rez3            DECIMAL(10,2)
            rez4            DECIMAL(10,2)
            rez5            DECIMAL(10,2)
            platnost_od     VARCHAR(20)
            platnost_do     VARCHAR(20)
            max_km          INT
)",
     {"PRIMARY KEY (kod)"},
     {}},
    {"cis_uhrady",
     R"(
            kod              VARCHAR(5)    NOT NULL
            nazev            VARCHAR(150)  NOT NULL
            vysvetleni       TEXT
            subjekt_uhrady   VARCHAR(100)
            priorita         INT
)",
     {"PRIMARY KEY (kod)"},
     {}},
    {"cis_vekove_indexy",
     R"(
            kod           INT           NOT NULL
            vek_od        INT           NOT NULL
            vek_do        INT           NOT NULL
            koeficient    DECIMAL(8,4)  NOT NULL
            platnost_od   VARCHAR(20)
            platnost_do   VARCHAR(20)
)",
     {"PRIMARY KEY (kod)"},
     {}},
    {"cis_kraj_okres",
     R"(
            kod              VARCHAR(15)   NOT NULL
            nazev            VARCHAR(150)  NOT NULL
            nazev_zkraceny   VARCHAR(20)
            oblast           VARCHAR(10)
            kraj_v_oblasti   VARCHAR(10)
            okres_v_kraji    VARCHAR(10)
            kraj             VARCHAR(10)
            kraj1960         VARCHAR(10)
            okres            VARCHAR(10)
            okres1960        VARCHAR(10)
            plati_od         VARCHAR(30)
            plati_do         VARCHAR(30)
)",
     {"PRIMARY KEY (kod)",
      "KEY idx_cis_kraj_okres_kraj_okres (kraj, okres)",
      "KEY idx_cis_kraj_okres_nazev (nazev)"},
     {}},
    {"cis_obce",
     R"(
            zujedn       VARCHAR(15)   NOT NULL
            nazev_obce   VARCHAR(150)  NOT NULL
            psc          VARCHAR(10)
            orp          VARCHAR(10)
            pou          VARCHAR(10)
            cobuz        VARCHAR(15)
            krajn        VARCHAR(10)
            kraj         VARCHAR(10)
            okresn       VARCHAR(10)
            okres        VARCHAR(10)
            kodpr        VARCHAR(10)
            kampr        VARCHAR(15)
            kamzuj       VARCHAR(15)
            kdypr        VARCHAR(30)
            tuz          VARCHAR(10)
            skupla1      VARCHAR(5)
            skupla2      VARCHAR(5)
            plati_od     VARCHAR(30)
            plati_do     VARCHAR(30)
)",
     {"PRIMARY KEY (zujedn)",
      "KEY idx_cis_obce_psc (psc)",
      "KEY idx_cis_obce_nazev (nazev_obce)",
      "KEY idx_cis_obce_krajn_okresn (krajn, okresn)"},
     {}},
    {"cis_kody_ssz",
     R"(
            kod           VARCHAR(10)   NOT NULL
            nazev         VARCHAR(150)  NOT NULL
            popis         VARCHAR(255)
            platnost_od   DATE
            platnost_do   DATE
)",
     {"PRIMARY KEY (kod)"},
     {}},
    {"cis_spravci_pojisteni",
     R"(
            kod     VARCHAR(10)   NOT NULL
            popis   VARCHAR(255)  NOT NULL
)",
     {"PRIMARY KEY (kod)"},
     {}},
    {"cis_uzis_ockovaci_latka",
     R"(
            kod            VARCHAR(20)   NOT NULL
            nazev          VARCHAR(255)  NOT NULL
            kod_sukl       VARCHAR(20)   NOT NULL  = ''
            kod_dg         VARCHAR(100)
            nemoci_nazev   VARCHAR(255)
            platnost_od    VARCHAR(30)
            platnost_do    VARCHAR(30)
)",
     {"PRIMARY KEY (kod, kod_sukl)",
      "KEY idx_uzis_ocko_sukl (kod_sukl)"},
     {}},
    {"cis_sukl_sarze",
     R"(
            kod_sukl         VARCHAR(20)   NOT NULL
            sarze            VARCHAR(64)   NOT NULL
            nazev            VARCHAR(255)
            propusteno_dne   DATE
            expirace         DATE
)",
     {"PRIMARY KEY (kod_sukl, sarze)",
      "KEY idx_sukl_sarze_kod (kod_sukl)",
      "KEY idx_sukl_sarze_exp (expirace)"},
     {}},
    {"cis_uzis_aplikacni_cesta",
     R"(
            kod           VARCHAR(20)   NOT NULL
            nazev         VARCHAR(255)  NOT NULL
            sukl_kod      VARCHAR(20)
            platnost_od   VARCHAR(30)
            platnost_do   VARCHAR(30)
)",
     {"PRIMARY KEY (kod)"},
     {}},
    {"cis_uzis_misto_aplikace",
     R"(
            kod           VARCHAR(20)   NOT NULL
            nazev         VARCHAR(255)  NOT NULL
            platnost_od   VARCHAR(30)
            platnost_do   VARCHAR(30)
)",
     {"PRIMARY KEY (kod)"},
     {}},
    {"cis_uzis_typ_vakcinace",
     R"(
            kod           VARCHAR(20)   NOT NULL
            nazev         VARCHAR(255)  NOT NULL
            platnost_od   VARCHAR(30)
            platnost_do   VARCHAR(30)
)",
     {"PRIMARY KEY (kod)"},
     {}},
    {"cis_uzis_stav",
     R"(
            kod           VARCHAR(10)   NOT NULL
            popis         VARCHAR(150)  NOT NULL
            zkraceny      VARCHAR(60)
            poradi        INT                     = 0
            platnost_od   VARCHAR(30)
            platnost_do   VARCHAR(30)
)",
     {"PRIMARY KEY (kod)"},
     {}},
    {"parametry",
     R"(
            klic         VARCHAR(80)                                        NOT NULL
            hodnota      TEXT
            datovy_typ   ENUM('VARCHAR', 'TEXT', 'INT', 'DECIMAL', 'BOOL')  NOT NULL  = 'VARCHAR'
            popis        VARCHAR(255)                                       NOT NULL  = ''
)",
     {"PRIMARY KEY (klic)"},
     {}},
    {"pracoviste",
     R"(
            id                     INT UNSIGNED  NOT NULL
            legacy_uid             VARCHAR(64)
            icz                    VARCHAR(8)    NOT NULL
            icp                    VARCHAR(8)    NOT NULL
            pcz                    VARCHAR(10)
            ico                    VARCHAR(15)
            odbornost_kod          VARCHAR(3)    NOT NULL
            odbornost_preskripce   VARCHAR(3)
            nazev                  VARCHAR(150)  NOT NULL
            typ_pracoviste         VARCHAR(50)   NOT NULL  = 'Ambulance'
            variabilni_symbol      VARCHAR(20)
            jmenovka_pracoviste    TEXT
            ulice                  VARCHAR(150)
            psc                    VARCHAR(10)
            obec                   VARCHAR(100)
            telefon                VARCHAR(50)
            id_pracoviste_ext      VARCHAR(50)
             zahrnout_do_kapitace  TINYINT(1)    NOT NULL  = 0
             eet_aktivni           TINYINT(1)    NOT NULL  = 0
             eet_rezim             VARCHAR(20)   NOT NULL  = 'PLAYGROUND'
             eet_dic_poplatnika    VARCHAR(20)   NOT NULL  = ''
             eet_id_provozovny     VARCHAR(20)   NOT NULL  = '11'
             eet_id_pokladny       VARCHAR(30)   NOT NULL  = 'AMBULANCE-1'
             eet_cert_nazev        VARCHAR(120)  NOT NULL  = ''
             eet_cert_base64       MEDIUMTEXT
             eet_cert_heslo        TEXT          NOT NULL  = ''
             ucetni_hlavicka       TEXT
)",
     {"PRIMARY KEY (id)",
      "KEY idx_pracoviste_icz (icz)",
      "KEY idx_pracoviste_icp (icp)"},
     {}},
    {"uzivatele",
     R"(
            id                           BIGINT UNSIGNED  NOT NULL
            legacy_id                    VARCHAR(64)
            username                     VARCHAR(80)      NOT NULL
            password_hash                VARCHAR(255)     NOT NULL
            cele_jmeno                   VARCHAR(150)     NOT NULL
            kategorie_role               VARCHAR(50)      NOT NULL  = 'Lékař'
            pracoviste_id                INT UNSIGNED
            vychozi_typ_karty            VARCHAR(40)      NOT NULL  = 'Ortoped'
            telefon                      VARCHAR(50)
            email                        VARCHAR(150)
            prava                        TEXT
            pracovnik_pro_cesty          VARCHAR(30)
            erp_rezim                    VARCHAR(20)      NOT NULL  = 'Vypnuto'
            erp_kod_pracoviste           VARCHAR(50)
            erp_kod_lekare               VARCHAR(50)
            erp_heslo_uctu               TEXT
            erp_nazev_ca                 VARCHAR(255)
            erp_heslo_ca                 TEXT
            erp_cert_ca_data             LONGTEXT
            erp_nazev_ssl                VARCHAR(255)
            erp_heslo_ssl                TEXT
            erp_cert_ssl_data            LONGTEXT
            sukl_kraj_kod                VARCHAR(10)
            nahled_receptu               BOOLEAN          NOT NULL  = 1
            epn_rezim                    VARCHAR(20)      NOT NULL  = 'Vypnuto'
            epn_icpe                     VARCHAR(40)
            epn_kod_ssz                  VARCHAR(10)
            vyber_pojistoven_davky       TEXT
            vyber_typu_davek             TEXT
            vyber_typu_pojisteni_davky   TEXT
            vyber_pracovist_davky        TEXT
            informovany_souhlas          TEXT
            parametry_tisku              TEXT
            rychla_sestava               VARCHAR(150)
            horni_zalozka                VARCHAR(60)
            dolni_zalozka                VARCHAR(60)
            maximalizovat_okno           BOOLEAN          NOT NULL  = 0
            sort_poradi                  VARCHAR(60)
)",
     {"PRIMARY KEY (id)",
      "UNIQUE legacy_id (legacy_id)",
      "UNIQUE username (username)"},
     {"fk_uzivatele_pracoviste (pracoviste_id) REFERENCES pracoviste (id) ON DELETE SET NULL"}},
    {"uzivatele_pracoviste",
     R"(
            uzivatel_id     BIGINT UNSIGNED  NOT NULL
            pracoviste_id   INT UNSIGNED     NOT NULL
            je_vychozi      BOOLEAN          NOT NULL  = 0
)",
     {"PRIMARY KEY (uzivatel_id, pracoviste_id)",
      "KEY idx_uzivatele_pracoviste_prac (pracoviste_id)"},
     {}},
    {"pojistovny",
     R"(
            kod                     VARCHAR(4)     NOT NULL
            legacy_id               VARCHAR(64)
            nazev                   VARCHAR(100)   NOT NULL
            adresa_nazev            VARCHAR(150)
            adresa_ulice            VARCHAR(150)
            adresa_psc              VARCHAR(10)
            adresa_mesto            VARCHAR(100)
            icz_smluvni             VARCHAR(8)
            hodnota_bodu            DECIMAL(8,4)   NOT NULL  = 1.0000
            hodnota_bodu_ns         DECIMAL(8,4)
            kapitacni_poplatek      DECIMAL(10,2)
            kod_dopravy             VARCHAR(10)
            body_od                 DECIMAL(10,2)            = 0.00
            kc_dopravy              DECIMAL(10,2)
            jine_pojistovny_cesty   BOOLEAN        NOT NULL  = 0
            zahlavi_fa              TEXT
            paticka_fa              TEXT
            web                     VARCHAR(255)
)",
     {"PRIMARY KEY (kod)"},
     {}},
    {"limity_pojistoven",
     R"(
            id                  BIGINT UNSIGNED  NOT NULL
            icz                 VARCHAR(8)       NOT NULL
            pojistovna_kod      VARCHAR(4)       NOT NULL
            limit_vykony_body   BIGINT
            limit_zulp_kc       DECIMAL(14,2)
            limit_recepty_kc    DECIMAL(14,2)
)",
     {"PRIMARY KEY (id)",
      "UNIQUE uq_limity_icz_poj (icz, pojistovna_kod)"},
     {"fk_limity_pojistovna (pojistovna_kod) REFERENCES pojistovny (kod) ON DELETE CASCADE"}},
    {"osetrujici_lekari",
     R"(
            id          BIGINT UNSIGNED  NOT NULL
            legacy_id   VARCHAR(64)
            oznaceni    VARCHAR(50)
            jmeno       VARCHAR(150)     NOT NULL
            icz         VARCHAR(8)
            odbornost   VARCHAR(3)
            ulice       VARCHAR(150)
            psc         VARCHAR(10)
            obec        VARCHAR(100)
            telefon     VARCHAR(50)
            mobil       VARCHAR(50)
            email       VARCHAR(150)
            poznamky    TEXT
            jine        TEXT
)",
     {"PRIMARY KEY (id)",
      "UNIQUE legacy_id (legacy_id)",
      "KEY idx_ol_icz (icz)"},
     {}},
    {"pracoviste_vykony",
     R"(
            pracoviste_id   INT UNSIGNED  NOT NULL
            kod_vykonu      VARCHAR(10)   NOT NULL
            poznamka        VARCHAR(255)
)",
     {"PRIMARY KEY (pracoviste_id, kod_vykonu)"},
     {}},
    {"pracoviste_diagnozy",
     R"(
            pracoviste_id   INT UNSIGNED  NOT NULL
            kod_dg          VARCHAR(10)   NOT NULL
            vlastni_nazev   VARCHAR(255)
            poznamka        VARCHAR(255)
)",
     {"PRIMARY KEY (pracoviste_id, kod_dg)"},
     {}},
    {"pracoviste_polozky_zulp",
     R"(
            pracoviste_id          INT UNSIGNED  NOT NULL
            skupina                CHAR(1)       NOT NULL
            kod                    VARCHAR(10)   NOT NULL
            vychozi_davkovani_ds   VARCHAR(255)
)",
     {"PRIMARY KEY (pracoviste_id, skupina, kod)"},
     {}},
    {"texty",
     R"(
            id           BIGINT UNSIGNED  NOT NULL
            nazev        VARCHAR(100)     NOT NULL
            obsah        TEXT             NOT NULL
            kde          TEXT
            preneseno    VARCHAR(50)
            poradi       INT              NOT NULL  = 1
             obsah_html  MEDIUMTEXT
)",
     {"PRIMARY KEY (id)",
      "UNIQUE uq_texty_nazev (nazev)",
      "KEY idx_texty_poradi (poradi, nazev)"},
     {}},
    {"cis_krevni_skupiny",
     R"(
            kod      VARCHAR(10)   NOT NULL
            nazev    VARCHAR(100)  NOT NULL  = ''
            poradi   INT           NOT NULL  = 1
)",
     {"PRIMARY KEY (kod)"},
     {}},
    {"stom_znacky",
     R"(
            klic        VARCHAR(10)   NOT NULL
            znak        VARCHAR(16)   NOT NULL  = ''
            nazev       VARCHAR(100)  NOT NULL  = ''
            ikona       VARCHAR(40)   NOT NULL  = ''
            poradi      INT           NOT NULL  = 1
            preneseno   VARCHAR(20)
)",
     {"PRIMARY KEY (klic)"},
     {}},
    {"adresy_posouzeni_zs",
     R"(
            id       BIGINT UNSIGNED  NOT NULL
            popis    VARCHAR(150)     NOT NULL
            adresa   TEXT             NOT NULL
            poradi   INT              NOT NULL  = 1
)",
     {"PRIMARY KEY (id)",
      "KEY idx_adresy_posouzeni_zs_popis (popis)"},
     {}},
    {"pristroje",
     R"(
            id          BIGINT UNSIGNED  NOT NULL
            nazev       VARCHAR(150)     NOT NULL
            cesta       VARCHAR(500)     NOT NULL  = ''
            spustit_v   VARCHAR(500)
            parametry   VARCHAR(500)
            kodovani    VARCHAR(20)      NOT NULL  = 'UTF-8'
            poznamky    TEXT
)",
     {"PRIMARY KEY (id)"},
     {}},
    {"soubory_vykonu",
     R"(
            id                 BIGINT UNSIGNED  NOT NULL
            legacy_id          VARCHAR(64)
            nazev              VARCHAR(150)     NOT NULL
            diagnoza_vychozi   VARCHAR(10)
            poradi             INT              NOT NULL  = 1
)",
     {"PRIMARY KEY (id)",
      "UNIQUE uq_soubory_vykonu_legacy_id (legacy_id)",
      "KEY idx_soubory_vykonu_nazev (nazev)"},
     {}},
    {"soubory_vykonu_polozky",
     R"(
            id          BIGINT UNSIGNED  NOT NULL
            soubor_id   BIGINT UNSIGNED  NOT NULL
            typ         CHAR(1)          NOT NULL  = 'V'
            skupina     VARCHAR(2)
            kod         VARCHAR(20)      NOT NULL
            nazev       VARCHAR(255)
            mnozstvi    DECIMAL(12,3)    NOT NULL  = 1.000
            cena_mj     DECIMAL(12,2)
            diagnoza    VARCHAR(10)
            poradi      INT              NOT NULL  = 1
)",
     {"PRIMARY KEY (id)",
      "KEY idx_svp_soubor_typ (soubor_id, typ, poradi)"},
     {"fk_svp_soubor (soubor_id) REFERENCES soubory_vykonu (id) ON DELETE CASCADE"}},
    {"jednodenni_pece",
     R"(
            id               BIGINT UNSIGNED  NOT NULL
            legacy_id        VARCHAR(64)
            pojistovna_kod   VARCHAR(4)       NOT NULL
            kod_vykonu       VARCHAR(10)      NOT NULL
            odbornost_kod    VARCHAR(3)
            cena_kc          DECIMAL(12,2)    NOT NULL  = 0.00
            poznamka         VARCHAR(255)
)",
     {"PRIMARY KEY (id)",
      "UNIQUE uq_jednodenni_pece_legacy_id (legacy_id)",
      "UNIQUE uq_jednodenni_pece_poj_vyk (pojistovna_kod, kod_vykonu)",
      "KEY idx_jednodenni_pece_pojistovna (pojistovna_kod)",
      "KEY idx_jednodenni_pece_vykon (kod_vykonu)"},
     {}},
    {"pacienti",
     R"(
            id                                       BIGINT UNSIGNED  NOT NULL
            legacy_id                                VARCHAR(64)
            legacy_idnew                             BIGINT
            legacy_delphi_id                         BIGINT
            rodne_cislo                              VARCHAR(20)      NOT NULL
            rc_bez_lomitka                           VARCHAR(12)
            rid                                      VARCHAR(20)
            titul_pred                               VARCHAR(30)
            jmeno                                    VARCHAR(100)     NOT NULL
            prijmeni                                 VARCHAR(100)     NOT NULL
            titul_za                                 VARCHAR(30)
            rodne_prijmeni                           VARCHAR(100)
            datum_narozeni                           DATE
            pohlavi                                  CHAR(1)
            pojistovna_kod                           VARCHAR(4)       NOT NULL
            typ_pojisteni                            VARCHAR(2)       NOT NULL  = '1'
            pracoviste_id                            INT UNSIGNED
            ulice                                    VARCHAR(150)
            obec                                     VARCHAR(100)
            psc                                      VARCHAR(10)
            cislo_obce_zuj                           VARCHAR(15)
            kontaktni_adresa                         VARCHAR(255)
            statni_prislusnost                       VARCHAR(10)
            narodnost                                VARCHAR(30)
            telefon                                  VARCHAR(50)
            email                                    VARCHAR(150)
            notifikace_erecept                       VARCHAR(20)
            cislo_op                                 VARCHAR(30)
            cislo_pasu                               VARCHAR(30)
            alergie                                  TEXT
            krevni_skupina                           VARCHAR(15)
            vyska_cm                                 DECIMAL(5,1)
            vaha_kg                                  DECIMAL(5,1)
            bmi                                      DECIMAL(4,1)
            oa_ambulantni                            LONGTEXT
            ra_ambulantni                            LONGTEXT
            sa_ambulantni                            LONGTEXT
            fa_ambulantni                            LONGTEXT
            vz_ambulantni                            TEXT
            vd_ambulantni                            TEXT
            pzn_ambulantni                           TEXT
            sex_ambulantni                           TEXT
            hospitalizace_ambulantni                 TEXT
            nynejsi_onemocneni                       LONGTEXT
            status_praesens                          LONGTEXT
            epikriza_ambulantni                      LONGTEXT
            operace                                  TEXT
            dispenzarni_skupina                      VARCHAR(50)
            datum_tetanus                            DATE
            pole_1                                   VARCHAR(255)
            pole_2                                   VARCHAR(255)
            pole_3                                   VARCHAR(255)
            pole_4                                   VARCHAR(255)
            pole_5                                   VARCHAR(255)
            pole_6                                   VARCHAR(255)
            menses                                   VARCHAR(100)
            porody                                   TEXT
            potraty                                  TEXT
            upt                                      VARCHAR(100)
            diabet_anamneza                          TEXT
            diabet_terapie                           VARCHAR(100)
            diabet_typ                               VARCHAR(50)
            diabet_ocni_pozadi                       DATE
            hygiena_dutiny_ustni                     TEXT
            orthoanomalie                            TEXT
            parodontopatie                           TEXT
            onkologie                                TEXT
            dp_od                                    DATE
            dp_do                                    DATE
            cil_dp                                   TEXT
            osetrovatelsky_plan                      TEXT
            datum_registrace                         DATE
            datum_ukonceni_registrace                DATE
            nepravidelna_pece                        BOOLEAN          NOT NULL  = 0
            prakticky_lekar_jmeno                    TEXT
            prakticky_lekar_telefon                  VARCHAR(50)
            prakticky_lekar_mobil                    VARCHAR(50)
            rodinny_stav_kod                         VARCHAR(10)
            kzam_kod                                 VARCHAR(15)
            povolani                                 VARCHAR(150)
            zamestnavatel_id                         BIGINT
            zamestnavatel_nazev                      VARCHAR(150)
            zamestnavatel_ulice                      VARCHAR(150)
            zamestnavatel_cp                         VARCHAR(20)
            zamestnavatel_co                         VARCHAR(20)
            zamestnavatel_obec                       VARCHAR(100)
            zamestnavatel_psc                        VARCHAR(10)
            zamestnavatel_stat                       VARCHAR(10)
            zamestnavatel_dodatek                    VARCHAR(100)
            v_cekarne                                BOOLEAN          NOT NULL  = 0
            cekarna_timestamp                        DATETIME
            cekarna_pracoviste_id                    INT UNSIGNED
            aktivni_stav                             VARCHAR(30)      NOT NULL  = 'Aktivní'
            posledni_navsteva                        DATE
            poznamka_seznam                          VARCHAR(255)
            poznamky                                 TEXT
            vytvoreno                                DATETIME         NOT NULL  = current_timestamp()
            upraveno                                 DATETIME         NOT NULL  = current_timestamp()
            dia_rok_vzniku                           INT
            dia_zarazeni                             DATE
            dia_nove_diagnostikovan                  BOOLEAN          NOT NULL  = 0
            dia_vyrazeni                             DATE
            dia_zemrel                               BOOLEAN          NOT NULL  = 0
            dia_typ_1                                BOOLEAN          NOT NULL  = 0
            dia_typ_2                                BOOLEAN          NOT NULL  = 0
            dia_typ_sekundarni                       BOOLEAN          NOT NULL  = 0
            dia_typ_gestacni                         BOOLEAN          NOT NULL  = 0
            dia_typ_pgt                              BOOLEAN          NOT NULL  = 0
            dia_lecba_dietou                         BOOLEAN          NOT NULL  = 0
            dia_lecba_pad                            BOOLEAN          NOT NULL  = 0
            dia_lecba_pad_derivaty                   BOOLEAN          NOT NULL  = 0
            dia_lecba_pad_biguanidy                  BOOLEAN          NOT NULL  = 0
            dia_lecba_pad_kombinovana                BOOLEAN          NOT NULL  = 0
            dia_inzuliny_depotni                     BOOLEAN          NOT NULL  = 0
            dia_inzuliny_mono                        BOOLEAN          NOT NULL  = 0
            dia_inzuliny_hm                          BOOLEAN          NOT NULL  = 0
            dia_inzuliny_kombinovane                 BOOLEAN          NOT NULL  = 0
            dia_aplikace_injekce                     BOOLEAN          NOT NULL  = 0
            dia_aplikace_pero                        BOOLEAN          NOT NULL  = 0
            dia_aplikace_pumpa                       BOOLEAN          NOT NULL  = 0
            dia_aplikace_1_2x                        BOOLEAN          NOT NULL  = 0
            dia_aplikace_3x_vice                     BOOLEAN          NOT NULL  = 0
            dia_kompl_nefropatie                     BOOLEAN          NOT NULL  = 0
            dia_kompl_nefropatie_insuf               BOOLEAN          NOT NULL  = 0
            dia_kompl_retinopatie                    BOOLEAN          NOT NULL  = 0
            dia_kompl_retinopatie_prolif             BOOLEAN          NOT NULL  = 0
            dia_kompl_slepota                        BOOLEAN          NOT NULL  = 0
            dia_kompl_noha                           BOOLEAN          NOT NULL  = 0
            dia_kompl_noha_amputace                  BOOLEAN          NOT NULL  = 0
            dia_kompl_tuky                           BOOLEAN          NOT NULL  = 0
            minule_zpravy                            LONGTEXT
            plan_pece                                TEXT
            vzkazy                                   TEXT
            rodina                                   TEXT
            hospitalizace                            VARCHAR(50)
            pokoj                                    VARCHAR(30)
            luzko                                    VARCHAR(30)
            umisteni                                 VARCHAR(100)
            pribuzny_typ_spojeni                     VARCHAR(50)
            posledni_cislo_pn                        VARCHAR(50)
            posouzeni_zs_adresa                      TEXT
            posouzeni_zs_prohlidka                   TEXT
            posouzeni_zs_oa_no                       TEXT
            posouzeni_zs_vyzadano                    DATE
            posouzeni_zs_lhuta                       DATE
            posouzeni_zs_subj                        TEXT
            posouzeni_zs_sobestacnost                TEXT
            posouzeni_zs_pomoc_sobestacnost          TEXT
            posouzeni_zs_pomoc_pece                  TEXT
            posouzeni_zs_osetrovani                  TEXT
            posouzeni_zs_klinicky_nalez              TEXT
            posouzeni_zs_soucasna_terapie            TEXT
            posouzeni_zs_dg                          TEXT
            posouzeni_zs_funkcni_postizeni           TEXT
            posouzeni_zs_prilohy                     TEXT
            posouzeni_zs_jmeno_lekare                VARCHAR(150)
            prohlidka_mrtveho_navrh                  TEXT
            prohlidka_mrtveho_jmeno_lekare           VARCHAR(150)
            prohlidka_mrtveho_nesnimatelne_nahrady   TEXT
            lpz_odeslano_uzis                        DATE
            lpz_oprava                               VARCHAR(50)
             rich_text_map                           LONGTEXT
)",
     {"PRIMARY KEY (id)",
      "UNIQUE legacy_id (legacy_id)",
      "KEY idx_pacienti_rc (rodne_cislo)",
      "KEY idx_pacienti_rc10 (rc_bez_lomitka)",
      "KEY idx_pacienti_prijmeni_jmeno (prijmeni, jmeno)",
      "KEY idx_pacienti_pojistovna (pojistovna_kod)",
      "KEY idx_pacienti_cekarna (v_cekarne, cekarna_pracoviste_id)"},
     {}},
    {"pacient_kontakty",
     R"(
            id           BIGINT UNSIGNED  NOT NULL
            legacy_id    VARCHAR(64)
            pacient_id   BIGINT UNSIGNED
            prijmeni     VARCHAR(100)     NOT NULL
            jmeno        VARCHAR(100)
            vztah        VARCHAR(50)
            ulice        VARCHAR(150)
            obec         VARCHAR(100)
            psc          VARCHAR(10)
            telefon      VARCHAR(50)
            email        VARCHAR(150)
            status       VARCHAR(50)
)",
     {"PRIMARY KEY (id)",
      "UNIQUE legacy_id (legacy_id)"},
     {"fk_kontakty_pacient (pacient_id) REFERENCES pacienti (id) ON DELETE CASCADE"}},
    {"pacient_diagnozy",
     R"(
            id               BIGINT UNSIGNED  NOT NULL
            legacy_id        VARCHAR(64)
            pacient_id       BIGINT UNSIGNED
            pracoviste_id    INT UNSIGNED
            kod_mkn10        VARCHAR(10)      NOT NULL
            nazev_diagnozy   VARCHAR(255)
            typ_diagnozy     VARCHAR(30)                = 'Vedlejší'
            poznamka         VARCHAR(255)
            skupina          VARCHAR(20)
)",
     {"PRIMARY KEY (id)",
      "UNIQUE legacy_id (legacy_id)",
      "KEY idx_pacient_dg_pacient (pacient_id)"},
     {"fk_pacient_dg_pacient (pacient_id) REFERENCES pacienti (id) ON DELETE CASCADE"}},
    {"registrace_kapitace",
     R"(
            id                          BIGINT UNSIGNED  NOT NULL
            pacient_id                  BIGINT UNSIGNED
            pracoviste_id               INT UNSIGNED     NOT NULL  = 1
            datum_registrace            DATE
            datum_ukonceni_registrace   DATE
            dpob                        VARCHAR(4)
            drok                        INT
            dcid                        BIGINT
)",
     {"PRIMARY KEY (id)",
      "KEY idx_reg_kap_pacient (pacient_id)"},
     {"fk_reg_kap_pacient (pacient_id) REFERENCES pacienti (id) ON DELETE CASCADE"}},
    {"seznam_gravidit",
     R"(
            id                      BIGINT UNSIGNED  NOT NULL
            legacy_id               VARCHAR(64)
            pacient_id              BIGINT UNSIGNED
            poradi                  INT                        = 1
            zahajeni                DATE
            ukonceni                DATE
            zpusob_ukonceni         VARCHAR(100)
            predchozi_tehotenstvi   TEXT
            kolpo                   TEXT
            cyto                    TEXT
            ko                      DATE
            htk                     DECIMAL(8,2)
            hb                      DECIMAL(8,2)
            leu                     DECIMAL(8,2)
            anamneza                TEXT
            interni_vysetreni       TEXT
            panev_1                 DECIMAL(8,2)
            panev_2                 DECIMAL(8,2)
            panev_3                 DECIMAL(8,2)
            panev_4                 DECIMAL(8,2)
            vyska                   DECIMAL(6,2)
            hmotnost                DECIMAL(6,2)
            popis                   VARCHAR(255)
            max_gravi               INT
            tp                      DATE
            preneseno               VARCHAR(100)
)",
     {"PRIMARY KEY (id)",
      "UNIQUE legacy_id (legacy_id)",
      "KEY idx_seznam_gravidit_pacient (pacient_id, poradi)"},
     {"fk_seznam_gravidit_pacient (pacient_id) REFERENCES pacienti (id) ON DELETE CASCADE"}},
    {"zubni_kriz",
     R"(
            id           BIGINT UNSIGNED  NOT NULL
            legacy_id    VARCHAR(64)
            pacient_id   BIGINT UNSIGNED
            kriz         INT              NOT NULL  = 1
            line         INT              NOT NULL  = 1
            za8          VARCHAR(16)
            za7          VARCHAR(16)
            za6          VARCHAR(16)
            za5          VARCHAR(16)
            za4          VARCHAR(16)
            za3          VARCHAR(16)
            za2          VARCHAR(16)
            za1          VARCHAR(16)
            zb1          VARCHAR(16)
            zb2          VARCHAR(16)
            zb3          VARCHAR(16)
            zb4          VARCHAR(16)
            zb5          VARCHAR(16)
            zb6          VARCHAR(16)
            zb7          VARCHAR(16)
            zb8          VARCHAR(16)
            preneseno    VARCHAR(100)
)",
     {"PRIMARY KEY (id)",
      "UNIQUE legacy_id (legacy_id)",
      "UNIQUE uq_zubni_kriz_pacient_kriz_line (pacient_id, kriz, line)",
      "KEY idx_zubni_kriz_pacient (pacient_id, kriz, line)"},
     {"fk_zubni_kriz_pacient (pacient_id) REFERENCES pacienti (id) ON DELETE CASCADE"}},
    {"dokumenty",
     R"(
            id                BIGINT UNSIGNED  NOT NULL
            legacy_id         VARCHAR(64)
            pacient_id        BIGINT UNSIGNED
            typ_dokumentu     VARCHAR(50)
            nazev             VARCHAR(255)     NOT NULL
            popis             TEXT
            datum_dokumentu   DATE
            cesta_k_souboru   VARCHAR(500)
            obsah_binarni     LONGBLOB
            porizeno          DATETIME         NOT NULL  = current_timestamp()
            posledni_zmena    DATETIME         NOT NULL  = current_timestamp()
            pracoviste_id     INT UNSIGNED
)",
     {"PRIMARY KEY (id)",
      "UNIQUE legacy_id (legacy_id)",
      "KEY idx_dokumenty_pacient (pacient_id)"},
     {"fk_dokumenty_pacient (pacient_id) REFERENCES pacienti (id) ON DELETE CASCADE"}},
    {"kalendar_udalosti",
     R"(
            id                   BIGINT UNSIGNED  NOT NULL
            legacy_id            VARCHAR(64)
            pacient_id           BIGINT UNSIGNED
            uzivatel_id          BIGINT UNSIGNED
            pracoviste_id        INT UNSIGNED
            datum_od             DATE             NOT NULL
            cas_od               TIME
            datum_do             DATE
            cas_do               TIME
            predmet              VARCHAR(255)     NOT NULL
            popis                TEXT
            splneno              BOOLEAN          NOT NULL  = 0
            uzivatel_legacy_id   VARCHAR(64)
)",
     {"PRIMARY KEY (id)",
      "UNIQUE legacy_id (legacy_id)",
      "KEY idx_kalendar_datum (datum_od, pracoviste_id)"},
     {"fk_kalendar_pacient (pacient_id) REFERENCES pacienti (id) ON DELETE SET NULL"}},
    {"navstevy",
     R"(
            id                         BIGINT UNSIGNED  NOT NULL
            legacy_id                  VARCHAR(64)
            pacient_id                 BIGINT UNSIGNED
            seznam_gravidit_id         BIGINT UNSIGNED
            typ_navstevy               VARCHAR(10)      NOT NULL  = 'A'
            datum                      DATE
            cas                        TIME
            pracoviste_id              INT UNSIGNED
            hlavni_diagnoza            VARCHAR(10)
            vedlejsi_diagnozy          VARCHAR(100)
            zaznam_dekurz              LONGTEXT
            nalez                      LONGTEXT
            pole_1                     VARCHAR(100)
            pole_2                     VARCHAR(100)
            pole_3                     VARCHAR(100)
            pole_4                     VARCHAR(100)
            pm                         DATE
            vaha_kg                    DECIMAL(5,1)
            krevni_tlak                VARCHAR(20)
            glykemie                   DECIMAL(6,2)
            fr                         DECIMAL(6,2)
            spiro                      TEXT
            rtg                        TEXT
            zadajici_lekar_legacy_id   VARCHAR(64)
            zadajici_lekar_oznaceni    VARCHAR(50)
            zadajici_icz               VARCHAR(8)
            zadajici_odbornost         VARCHAR(3)
            datum_zadosti_ol           DATE
            tyden                      VARCHAR(30)
            moc_b                      VARCHAR(50)
            moc_c                      VARCHAR(50)
            vytvoreno                  DATETIME         NOT NULL  = current_timestamp()
             zaznam_dekurz_html        MEDIUMTEXT
             nalez_html                MEDIUMTEXT
)",
     {"PRIMARY KEY (id)",
      "UNIQUE legacy_id (legacy_id)",
      "KEY idx_navstevy_pacient_datum (pacient_id, datum DESC)",
      "KEY idx_navstevy_seznam_gravidit (seznam_gravidit_id, datum DESC)",
      "KEY idx_navstevy_datum_prac (datum, pracoviste_id)"},
     {"fk_navstevy_pacient (pacient_id) REFERENCES pacienti (id) ON DELETE CASCADE",
      "fk_navstevy_seznam_gravidit (seznam_gravidit_id) REFERENCES seznam_gravidit (id) ON DELETE CASCADE"}},
    {"ambulantni_vykony",
     R"(
            id                   BIGINT UNSIGNED  NOT NULL
            legacy_id            VARCHAR(64)
            navsteva_id          BIGINT UNSIGNED
            pacient_id           BIGINT UNSIGNED
            pracoviste_id        INT UNSIGNED     NOT NULL  = 1
            pojistovna_kod       VARCHAR(4)       NOT NULL  = '111'
            datum                DATE
            kod_vykonu           VARCHAR(5)       NOT NULL
            pocet                INT              NOT NULL  = 1
            vedlejsi_odbornost   VARCHAR(3)
            vedlejsi_diagnoza    VARCHAR(10)
            nahrada_kod          VARCHAR(5)
            kvadrant             VARCHAR(5)
            zub                  VARCHAR(5)
            uctovat_pojistovne   BOOLEAN          NOT NULL  = 1
            stav_vyuctovani      VARCHAR(5)
            davka_legacy_id      VARCHAR(64)
            davka_rok            INT
            davka_cislo          BIGINT
            doklad_cislo         BIGINT
            cena_jednodenni_kc   DECIMAL(12,2)
            cas                  TIME
            body                 INT
            hodnota_bodu         DECIMAL(8,4)
            pma_kc               DECIMAL(12,2)
            cena_celkem_kc       DECIMAL(12,2)
            ctn_min              INT
            doklad_legacy_id     VARCHAR(64)
            polozka_legacy_id    VARCHAR(64)
            davka_pobocka        VARCHAR(10)
)",
     {"PRIMARY KEY (id)",
      "UNIQUE legacy_id (legacy_id)",
      "KEY idx_amb_vyk_navsteva (navsteva_id)",
      "KEY idx_amb_vyk_pacient_datum (pacient_id, datum)",
      "KEY idx_amb_vyk_vyuctovani (pojistovna_kod, uctovat_pojistovne, stav_vyuctovani, datum)",
      "KEY idx_amb_vyk_davka (davka_rok, davka_cislo, doklad_cislo)"},
     {"fk_amb_vyk_navsteva (navsteva_id) REFERENCES navstevy (id) ON DELETE CASCADE",
      "fk_amb_vyk_pacient (pacient_id) REFERENCES pacienti (id) ON DELETE CASCADE"}},
    {"ambulantni_zulp_zum",
     R"(
            id                   BIGINT UNSIGNED  NOT NULL
            legacy_id            VARCHAR(64)
            navsteva_id          BIGINT UNSIGNED
            pacient_id           BIGINT UNSIGNED
            pracoviste_id        INT UNSIGNED     NOT NULL  = 1
            pojistovna_kod       VARCHAR(4)       NOT NULL  = '111'
            datum                DATE
            skupina              CHAR(1)          NOT NULL  = '3'
            kod_polozky          VARCHAR(10)      NOT NULL
            mnozstvi             DECIMAL(11,3)    NOT NULL  = 1.000
            cena_uhrada          DECIMAL(12,2)    NOT NULL  = 0.00
            zvysena_uhrada_kod   CHAR(1)
            diagnoza_mkn10       VARCHAR(10)
            kvadrant             VARCHAR(5)
            zub                  VARCHAR(5)
            uctovat_pojistovne   BOOLEAN          NOT NULL  = 1
            stav_vyuctovani      VARCHAR(5)
            davka_legacy_id      VARCHAR(64)
            davka_rok            INT
            davka_cislo          BIGINT
            doklad_cislo         BIGINT
            cas                  TIME
            cena_celkem_kc       DECIMAL(12,2)
            doklad_legacy_id     VARCHAR(64)
            polozka_legacy_id    VARCHAR(64)
            davka_pobocka        VARCHAR(10)
)",
     {"PRIMARY KEY (id)",
      "UNIQUE legacy_id (legacy_id)",
      "KEY idx_amb_zulp_navsteva (navsteva_id)",
      "KEY idx_amb_zulp_pacient (pacient_id)",
      "KEY idx_amb_zulp_davka (davka_rok, davka_cislo, doklad_cislo)"},
     {"fk_amb_zulp_navsteva (navsteva_id) REFERENCES navstevy (id) ON DELETE CASCADE",
      "fk_amb_zulp_pacient (pacient_id) REFERENCES pacienti (id) ON DELETE CASCADE"}},
    {"cesty",
     R"(
            id                    BIGINT UNSIGNED  NOT NULL
            legacy_id             VARCHAR(64)
            pacient_id            BIGINT UNSIGNED
            vykon_legacy_id       VARCHAR(64)
            pracoviste_id         INT UNSIGNED     NOT NULL  = 1
            pojistovna_kod        VARCHAR(4)       NOT NULL  = '111'
            datum                 DATE
            cas                   TIME
            km                    INT              NOT NULL  = 0
            pracovnik             VARCHAR(50)
            odkud_obec            VARCHAR(100)
            odkud_adresa          VARCHAR(150)
            odkud_psc             VARCHAR(10)
            odkud_id_adresy_uir   VARCHAR(20)
            odkud_typ_adresy      CHAR(1)                    = '1'
            kam_obec              VARCHAR(100)
            kam_adresa            VARCHAR(150)
            kam_psc               VARCHAR(10)
            kam_id_adresy_uir     VARCHAR(20)
            kam_typ_adresy        CHAR(1)                    = '1'
            poznamka              TEXT
            uctovat_pojistovne    BOOLEAN          NOT NULL  = 1
            stav_vyuctovani       VARCHAR(5)
            davka_rok             INT
            davka_cislo           BIGINT
            doklad_cislo          BIGINT
            davka_legacy_id       VARCHAR(64)
            doklad_legacy_id      VARCHAR(64)
            polozka_legacy_id     VARCHAR(64)
            davka_pobocka         VARCHAR(10)
)",
     {"PRIMARY KEY (id)",
      "UNIQUE legacy_id (legacy_id)",
      "KEY idx_cesty_datum (datum, pracoviste_id)",
      "KEY idx_cesty_davka (davka_rok, davka_cislo, doklad_cislo)"},
     {"fk_cesty_pacient (pacient_id) REFERENCES pacienti (id) ON DELETE CASCADE"}},
    {"ockovani_isin",
     R"(
            id                     BIGINT UNSIGNED  NOT NULL
            legacy_id              VARCHAR(64)
            pacient_id             BIGINT UNSIGNED
            pracoviste_id          INT UNSIGNED
            pojistovna_kod         VARCHAR(4)
            datum_aplikace         DATE
            cas_aplikace           TIME
            kod_ockovaci_latky     VARCHAR(20)
            sukl_kod_vakciny       VARCHAR(20)
            nazev_vakciny          VARCHAR(255)     NOT NULL
            sarze                  VARCHAR(60)
            expirace               DATE
            poradi_davky           INT                        = 1
            mnozstvi               DECIMAL(8,2)               = 1.00
            cesta_podani_kod       VARCHAR(100)
            misto_aplikace_kod     TEXT
            typ_vakcinace_kod      VARCHAR(30)
            samoplatce             BOOLEAN          NOT NULL  = 0
            datum_pristi_od        DATE
            datum_pristi_do        DATE
            odeslano_sukl_isin     BOOLEAN          NOT NULL  = 0
            sukl_isin_id_dokladu   VARCHAR(64)
            komunikacni_log        TEXT
            poznamka               TEXT
)",
     {"PRIMARY KEY (id)",
      "UNIQUE legacy_id (legacy_id)",
      "KEY idx_ockovani_pacient (pacient_id, datum_aplikace)"},
     {"fk_ockovani_pacient (pacient_id) REFERENCES pacienti (id) ON DELETE CASCADE"}},
    {"laborator_vysledky",
     R"(
            id               BIGINT UNSIGNED  NOT NULL
            legacy_id        VARCHAR(190)
            pacient_id       BIGINT UNSIGNED
            kategorie        VARCHAR(30)      NOT NULL  = 'OBECNE'
            datum            DATE
            cas              TIME
            vysledek_text    LONGTEXT
            hodnoty_json     JSON
            dasta_verze      VARCHAR(20)
            soubor_nazev     VARCHAR(255)
            rodne_cislo      VARCHAR(20)
            jmeno_pacienta   VARCHAR(150)
            odesilatel       VARCHAR(255)
            preneseno        VARCHAR(100)
)",
     {"PRIMARY KEY (id)",
      "UNIQUE legacy_id (legacy_id)",
      "KEY idx_lab_pacient_datum (pacient_id, datum DESC)"},
     {"fk_lab_pacient (pacient_id) REFERENCES pacienti (id) ON DELETE CASCADE"}},
    {"faktury",
     R"(
            id                    BIGINT UNSIGNED  NOT NULL
            legacy_id             VARCHAR(64)
            cislo_faktury         BIGINT           NOT NULL
            typ_faktury           VARCHAR(20)
            pojistovna_kod        VARCHAR(4)       NOT NULL
            icz                   VARCHAR(8)       NOT NULL
            ico                   VARCHAR(15)
            ico_odberatele        VARCHAR(15)
            datum_vystaveni       DATE             NOT NULL
            datum_splatnosti      DATE             NOT NULL
            obdobi_od             DATE
            obdobi_do             DATE
            celkem_za_davky       DECIMAL(14,2)    NOT NULL  = 0.00
            celkem_za_kapitaci    DECIMAL(14,2)    NOT NULL  = 0.00
            castka_celkem         DECIMAL(14,2)    NOT NULL  = 0.00
            druh_pece             VARCHAR(20)
            druh_uhrady           VARCHAR(20)
            adresa_nazev          VARCHAR(150)
            adresa_ulice          VARCHAR(150)
            adresa_psc            VARCHAR(10)
            adresa_mesto          VARCHAR(100)
            zahlavi               TEXT
            pata                  TEXT
            podpis                VARCHAR(150)
            poznamka_pro_zp       TEXT
            poznamky_interni      TEXT
            splatnost_dnu         INT
            pojistovna_pro_tisk   VARCHAR(10)
)",
     {"PRIMARY KEY (id)",
      "UNIQUE legacy_id (legacy_id)",
      "KEY idx_faktury_poj_datum (pojistovna_kod, datum_vystaveni)"},
     {}},
    {"davky",
     R"(
            id                BIGINT UNSIGNED  NOT NULL
            legacy_id         VARCHAR(64)
            faktura_id        BIGINT UNSIGNED
             nefakturovat     TINYINT(1)       NOT NULL  = 0
            pracoviste_kod    VARCHAR(20)
            pojistovna_kod    VARCHAR(4)       NOT NULL
            typ_vety          CHAR(1)          NOT NULL  = 'D'
            charakter_davky   CHAR(1)          NOT NULL  = 'P'
            typ_davky         VARCHAR(2)       NOT NULL
            icz               VARCHAR(8)       NOT NULL
            pobocka_kod       VARCHAR(4)
            rok               INT              NOT NULL
            mesic             INT              NOT NULL
            cislo_davky       BIGINT           NOT NULL
            pocet_dokladu     INT              NOT NULL  = 0
            celkem_bodu       BIGINT           NOT NULL  = 0
            celkem_fin_kc     DECIMAL(18,2)    NOT NULL  = 0.00
            druh_pojisteni    CHAR(1)          NOT NULL  = '1'
            doplnek_typu      CHAR(1)
            verze_dr          VARCHAR(20)                = '6.2.48'
            obdobi_od         DATE
            obdobi_do         DATE
            hodnota_bodu      DECIMAL(8,4)
            uhrazeno_kc       DECIMAL(14,2)
            uhrazeno_dne      DATE
            predano_info      VARCHAR(100)
            poznamky          TEXT
            vytvoreno         DATETIME         NOT NULL  = current_timestamp()
)",
     {"PRIMARY KEY (id)",
      "UNIQUE legacy_id (legacy_id)",
      "KEY idx_davky_poj_rok_mes (pojistovna_kod, rok, mesic)",
      "KEY idx_davky_dcid (icz, rok, cislo_davky)"},
     {"fk_davky_faktura (faktura_id) REFERENCES faktury (id) ON DELETE SET NULL"}},
    {"davka_doklady",
     R"(
            id                    BIGINT UNSIGNED  NOT NULL
            legacy_id             VARCHAR(64)
            davka_id              BIGINT UNSIGNED
            nadrazeny_doklad_id   BIGINT UNSIGNED
            zdrojova_tabulka_fm   VARCHAR(20)
            typ_vety              CHAR(1)          NOT NULL
            cislo_dokladu         BIGINT           NOT NULL  = 0
            cislo_listu           INT              NOT NULL  = 1
            pocet_listu           INT              NOT NULL  = 1
            poradi_v_davce        INT              NOT NULL  = 1
            pojistovna_kod        VARCHAR(4)
            typ_pripojisteni      CHAR(1)
            icp                   VARCHAR(8)       NOT NULL  = ''
            variabilni_symbol     VARCHAR(6)
            odbornost_kod         VARCHAR(3)       NOT NULL  = ''
            cislo_pojistence      VARCHAR(20)
            zakladni_diagnoza     VARCHAR(10)
            icp_zadatele          VARCHAR(8)
            vs_zadatele           VARCHAR(6)
            odbornost_zadatele    VARCHAR(3)
            datum_pozadavku       DATE
            kod_druhu_dopravy     VARCHAR(2)
            pausal_doprava_kc     DECIMAL(10,2)
            rok_registrace        INT
            mesic_registrace      INT
            celkem_cena_kc        DECIMAL(12,2)    NOT NULL  = 0.00
            celkem_body           BIGINT           NOT NULL  = 0
)",
     {"PRIMARY KEY (id)",
      "UNIQUE legacy_id (legacy_id)",
      "KEY idx_davka_dokl_davka (davka_id, poradi_v_davce)",
      "KEY idx_davka_dokl_rc (cislo_pojistence)"},
     {"fk_davka_dokl_davka (davka_id) REFERENCES davky (id) ON DELETE CASCADE"}},
    {"davka_vykony",
     R"(
            id                 BIGINT UNSIGNED  NOT NULL
            legacy_id          VARCHAR(64)
            doklad_id          BIGINT UNSIGNED
            davka_id           BIGINT UNSIGNED
            typ_vety           CHAR(1)          NOT NULL  = 'V'
            datum_vykonu       DATE
            kod_vykonu         VARCHAR(5)       NOT NULL  = ''
            pocet              INT              NOT NULL  = 1
            odbornost          VARCHAR(3)
            body               BIGINT
            diagnoza           VARCHAR(10)
            cislo_pojistence   VARCHAR(20)
            kvadrant           CHAR(1)
            zub                CHAR(1)
)",
     {"PRIMARY KEY (id)",
      "UNIQUE legacy_id (legacy_id)",
      "KEY idx_davka_vyk_doklad (doklad_id)"},
     {"fk_davka_vyk_doklad (doklad_id) REFERENCES davka_doklady (id) ON DELETE CASCADE"}},
    {"davka_diagnozy",
     R"(
            id             BIGINT UNSIGNED  NOT NULL
            legacy_id      VARCHAR(64)
            doklad_id      BIGINT UNSIGNED
            davka_id       BIGINT UNSIGNED
            typ_vety       CHAR(1)          NOT NULL  = 'G'
            kod_diagnozy   VARCHAR(10)      NOT NULL  = ''
)",
     {"PRIMARY KEY (id)",
      "UNIQUE legacy_id (legacy_id)",
      "KEY idx_davka_dg_doklad (doklad_id)"},
     {"fk_davka_dg_doklad (doklad_id) REFERENCES davka_doklady (id) ON DELETE CASCADE"}},
    {"davka_polozky_l",
     R"(
            id               BIGINT UNSIGNED  NOT NULL
            legacy_id        VARCHAR(64)
            doklad_id        BIGINT UNSIGNED
            davka_id         BIGINT UNSIGNED
            typ_vety         CHAR(1)          NOT NULL  = 'L'
            datum_podani     DATE
            skupina_ltpr     CHAR(1)          NOT NULL  = '1'
            kod_polozky      VARCHAR(10)      NOT NULL  = ''
            mnozstvi         DECIMAL(11,3)    NOT NULL  = 1.000
            uhrada_kc        DECIMAL(10,2)    NOT NULL  = 0.00
            zvysena_uhrada   CHAR(1)
            diagnoza         VARCHAR(10)
            kvadrant         CHAR(1)
            zub              CHAR(1)
)",
     {"PRIMARY KEY (id)",
      "UNIQUE legacy_id (legacy_id)",
      "KEY idx_davka_l_doklad (doklad_id)"},
     {"fk_davka_l_doklad (doklad_id) REFERENCES davka_doklady (id) ON DELETE CASCADE"}},
    {"davka_nahrady",
     R"(
            id                 BIGINT UNSIGNED  NOT NULL
            legacy_id          VARCHAR(64)
            doklad_id          BIGINT UNSIGNED
            davka_id           BIGINT UNSIGNED
            typ_vety           CHAR(1)          NOT NULL  = 'N'
            typ_nahrady        VARCHAR(5)       NOT NULL  = ''
            cislo_pojistence   VARCHAR(20)
)",
     {"PRIMARY KEY (id)",
      "UNIQUE legacy_id (legacy_id)",
      "KEY idx_davka_n_doklad (doklad_id)"},
     {"fk_davka_n_doklad (doklad_id) REFERENCES davka_doklady (id) ON DELETE CASCADE"}},
    {"davka_doprava",
     R"(
            id                 BIGINT UNSIGNED  NOT NULL
            legacy_id          VARCHAR(64)
            doklad_id          BIGINT UNSIGNED
            davka_id           BIGINT UNSIGNED
            typ_vety           CHAR(1)          NOT NULL  = 'V'
            datum              DATE
            km                 INT              NOT NULL  = 0
            cislo_pojistence   VARCHAR(20)
            pojistovna_kod     VARCHAR(4)
            kod_nahrady        VARCHAR(2)
            odkud_id_uir       VARCHAR(10)
            odkud_typ_adr      INT                        = 0
            odkud_obec         VARCHAR(30)
            odkud_ulice        VARCHAR(30)
            odkud_psc          VARCHAR(5)
            kam_id_uir         VARCHAR(10)
            kam_typ_adr        INT                        = 0
            kam_obec           VARCHAR(30)
            kam_ulice          VARCHAR(30)
            kam_psc            VARCHAR(5)
            cena_kc            DECIMAL(10,2)
)",
     {"PRIMARY KEY (id)",
      "UNIQUE legacy_id (legacy_id)",
      "KEY idx_davka_doprava_doklad (doklad_id)"},
     {"fk_davka_doprava_doklad (doklad_id) REFERENCES davka_doklady (id) ON DELETE CASCADE"}},
    {"davka_registrace",
     R"(
            id                 BIGINT UNSIGNED  NOT NULL
            legacy_id          VARCHAR(64)
            doklad_id          BIGINT UNSIGNED
            davka_id           BIGINT UNSIGNED
            typ_vety           CHAR(1)          NOT NULL  = 'I'
            poradi_radku       INT              NOT NULL  = 1
            cislo_pojistence   VARCHAR(20)      NOT NULL  = ''
            prijmeni           VARCHAR(50)      NOT NULL  = ''
            jmeno              VARCHAR(50)      NOT NULL  = ''
            datum_registrace   DATE
            cena_kapitace_kc   DECIMAL(10,2)
)",
     {"PRIMARY KEY (id)",
      "UNIQUE legacy_id (legacy_id)",
      "KEY idx_davka_reg_doklad (doklad_id)"},
     {"fk_davka_reg_doklad (doklad_id) REFERENCES davka_doklady (id) ON DELETE CASCADE"}},
    {"pokladni_doklady",
     R"(
            id                 BIGINT UNSIGNED  NOT NULL
            cislo_dokladu      VARCHAR(30)      NOT NULL  = ''
            pacient_id         BIGINT UNSIGNED  NOT NULL
            pracoviste_id      INT UNSIGNED     NOT NULL  = 1
            ico_pracoviste     VARCHAR(20)      NOT NULL  = ''
            datum_vystaveni    DATE             NOT NULL
            cas_vystaveni      VARCHAR(12)      NOT NULL  = ''
            castka_celkem      DECIMAL(12,2)    NOT NULL  = 0.00
            ucel_souhrn        VARCHAR(500)     NOT NULL  = ''
            polozky_json       TEXT
            zpusob_uhrady      VARCHAR(30)      NOT NULL  = 'Hotově'
            prijal_jmeno       VARCHAR(120)     NOT NULL  = ''
            prijal_username    VARCHAR(80)      NOT NULL  = ''
            storno             BOOLEAN          NOT NULL  = 0
            storno_doklad_id   BIGINT UNSIGNED
            dic_poplatnika     VARCHAR(20)      NOT NULL  = ''
            id_provozovny      VARCHAR(20)      NOT NULL  = ''
            id_pokladny        VARCHAR(30)      NOT NULL  = ''
            fik                VARCHAR(60)      NOT NULL  = ''
            bkp                VARCHAR(60)      NOT NULL  = ''
            pkp                TEXT
            eet_stav           VARCHAR(30)      NOT NULL  = 'MIMO_EET'
            eet_odeslano_kdy   DATETIME
            created_at         DATETIME         NOT NULL  = current_timestamp()
             platce_typ        VARCHAR(20)      NOT NULL  = 'PATIENT'
             platce_ico        VARCHAR(20)      NOT NULL  = ''
             platce_dic        VARCHAR(20)      NOT NULL  = ''
             platce_nazev      VARCHAR(255)     NOT NULL  = ''
             platce_ulice      VARCHAR(255)     NOT NULL  = ''
             platce_psc        VARCHAR(20)      NOT NULL  = ''
             platce_obec       VARCHAR(120)     NOT NULL  = ''
)",
     {"PRIMARY KEY (id)",
      "KEY idx_pokladni_doklady_pacient (pacient_id, datum_vystaveni DESC, id DESC)",
      "KEY idx_pokladni_doklady_ico (ico_pracoviste, datum_vystaveni DESC, id DESC)",
      "KEY idx_pokladni_doklady_prac_cislo (pracoviste_id, cislo_dokladu)"},
     {}},
    {"pokladni_cenik",
     R"(
            id           BIGINT UNSIGNED  NOT NULL
            nazev        VARCHAR(255)     NOT NULL  = ''
            castka       DECIMAL(12,2)    NOT NULL  = 0.00
            poradi       INT              NOT NULL  = 0
            created_at   DATETIME         NOT NULL  = current_timestamp()
)",
     {"PRIMARY KEY (id)"},
     {}},
    {"recepty",
     R"(
            id                        BIGINT UNSIGNED  NOT NULL
            legacy_id                 VARCHAR(64)
            pacient_id                BIGINT UNSIGNED
            pracoviste_id             INT UNSIGNED
            uzivatel_legacy_id        VARCHAR(64)
            pojistovna_kod            VARCHAR(4)       NOT NULL  = '111'
            typ_dokladu               VARCHAR(20)      NOT NULL  = 'Recept'
            datum_vystaveni           DATE
            cas_vystaveni             TIME
            id_sukl                   VARCHAR(40)
            carovy_kod_sukl           VARCHAR(64)
            pocet_opakovani           INT                        = 0
            platnost_dnu              VARCHAR(20)
            modry_pruh                BOOLEAN          NOT NULL  = 0
            stupen_inkontinence       VARCHAR(5)
            poznamka_rcp              TEXT
            poznamka_pro_pojistovnu   TEXT
            stav_sukl                 VARCHAR(30)      NOT NULL  = 'NEODESLANO'
            sukl_odeslano_at          DATETIME
            sukl_posledni_kontrola    DATETIME
            datum_vydeje              DATETIME
            lekarna_vydeje            VARCHAR(150)
            duvod_zruseni             VARCHAR(255)
            sukl_zruseno_at           DATETIME
            sukl_komunikace_log       LONGTEXT
            vytvoreno                 DATETIME         NOT NULL  = current_timestamp()
            epoukaz_json              LONGTEXT
)",
     {"PRIMARY KEY (id)",
      "UNIQUE legacy_id (legacy_id)",
      "KEY idx_recepty_pacient_datum (pacient_id, datum_vystaveni DESC)",
      "KEY idx_recepty_sukl (id_sukl)"},
     {"fk_recepty_pacient (pacient_id) REFERENCES pacienti (id) ON DELETE CASCADE"}},
    {"recept_polozky",
     R"(
            id                       BIGINT UNSIGNED  NOT NULL
            legacy_id                VARCHAR(64)
            recept_id                BIGINT UNSIGNED
            pacient_id               BIGINT UNSIGNED
            skupina                  CHAR(1)          NOT NULL  = '1'
            kod_sukl                 VARCHAR(10)      NOT NULL
            nazev                    VARCHAR(255)     NOT NULL
            doplnek                  VARCHAR(255)
            davkovani_ds             TEXT
            mnozstvi                 DECIMAL(10,3)    NOT NULL  = 1.000
            uhrada_jednotka          DECIMAL(12,2)
            zpusob_uhrady            VARCHAR(30)
            diagnoza_mkn10           VARCHAR(10)
            nezamenovat_prekroceni   VARCHAR(50)
            stupen_inkontinence      VARCHAR(5)
            prekroceni_duvod         VARCHAR(255)
            exp_orig                 VARCHAR(120)
            odbornost_omezeni        VARCHAR(20)
            iplp_json                LONGTEXT
)",
     {"PRIMARY KEY (id)",
      "UNIQUE legacy_id (legacy_id)",
      "KEY idx_rcp_pol_recept (recept_id)",
      "KEY idx_rcp_pol_pacient (pacient_id)"},
     {"fk_rcp_pol_recept (recept_id) REFERENCES recepty (id) ON DELETE CASCADE",
      "fk_rcp_pol_pacient (pacient_id) REFERENCES pacienti (id) ON DELETE CASCADE"}},
    {"magistraliter_sablony",
     R"(
            id             BIGINT UNSIGNED  NOT NULL
            nazev          VARCHAR(150)     NOT NULL
            rozpis         TEXT             NOT NULL
            davkovani_ds   VARCHAR(120)
            mnozstvi       DECIMAL(10,2)              = 1.00
            typ_uhrady     VARCHAR(30)                = 'Základní'
            poznamky       TEXT
)",
     {"PRIMARY KEY (id)"},
     {}},
    {"neschopenky",
     R"(
            id                             BIGINT UNSIGNED  NOT NULL
            legacy_id                      VARCHAR(64)
            pacient_id                     BIGINT UNSIGNED
            pracoviste_id                  INT UNSIGNED
            cislo_pn                       VARCHAR(30)      NOT NULL
            typ_pn                         VARCHAR(30)      NOT NULL  = 'standard'
            datum_vystaveni                DATE
            neschopnost_od                 DATE
            neschopnost_do                 DATE
            datum_ukonceni_rozhodnuti      DATE
            datum_potvrzeni_trvani         DATE
            datum_trvani_ke_dni            DATE
            datum_kontroly                 DATE
            poznamka_ke_kontrole           TEXT
            diagnoza_vstupni               VARCHAR(10)      NOT NULL  = ''
            diagnoza_konecna               VARCHAR(10)
            zmena_dg                       VARCHAR(10)
            zmena_dg_od                    DATE
            kod_ssz                        VARCHAR(10)
            spravce_pojisteni              VARCHAR(20)
            druh_nemoci                    VARCHAR(20)      NOT NULL  = 'Nemoc'
            pracovni_uraz                  BOOLEAN          NOT NULL  = 0
            uraz_jinou_osobou              BOOLEAN          NOT NULL  = 0
            alkohol                        BOOLEAN          NOT NULL  = 0
            zapocet_podpurci_doby          BOOLEAN          NOT NULL  = 0
            adresa_ulice                   VARCHAR(150)
            adresa_cp                      VARCHAR(20)
            adresa_co                      VARCHAR(20)
            adresa_obec                    VARCHAR(100)
            adresa_psc                     VARCHAR(10)
            adresa_kod_statu               VARCHAR(10)                = 'CZ'
            adresa_dodatek                 VARCHAR(100)
            telefon_pacienta               VARCHAR(50)
            email_pacienta                 VARCHAR(150)
            vychazky_od                    DATE
            vychazky_do                    DATE
            dopoledne_od                   TIME
            dopoledne_do                   TIME
            odpoledne_od                   TIME
            odpoledne_do                   TIME
            vychazky_individualni          BOOLEAN          NOT NULL  = 0
            zamestnani_id                  BIGINT
            zamestnani_nazev               VARCHAR(150)
            zamestnani_vs                  VARCHAR(30)
            zamestnani_profese             VARCHAR(150)
            zamestnani_ulice               VARCHAR(150)
            zamestnani_cp                  VARCHAR(20)
            zamestnani_co                  VARCHAR(20)
            zamestnani_obec                VARCHAR(100)
            zamestnani_psc                 VARCHAR(10)
            zamestnani_kod_statu           VARCHAR(10)                = 'CZ'
            odeslana_cssz                  BOOLEAN          NOT NULL  = 0
            ukoncena_stav                  BOOLEAN          NOT NULL  = 0
            komunikacni_log                LONGTEXT
            poznamky                       TEXT
            adresa_cislo_domu              VARCHAR(30)
            zamestnani_cislo_domu          VARCHAR(30)
            zamestnani_dodatek             VARCHAR(100)
            vystavil_icpe                  VARCHAR(40)
            vystavil_jmeno                 VARCHAR(150)
            uraz_popis                     TEXT
            zmena_mp                       VARCHAR(20)
            zmena_mp_od                    DATE
            zmena_mp_do                    DATE
            poruseni_rezimu                VARCHAR(20)
            poruseni_rezimu_poznamka       TEXT
            prevzeti_do_pece               VARCHAR(20)
            prevzeti_do_pece_dne           DATE
            prevzeti_predal                VARCHAR(150)
            prevzeti_predal_icpe           VARCHAR(40)
            predani_do_pece                VARCHAR(20)
            predani_do_pece_dne            DATE
            zmena_vychazek                 VARCHAR(30)
            zmena_vychazek_povoleni        VARCHAR(100)
            zmena_vychazek_zruseni         VARCHAR(100)
            zmena_hospitalizace            VARCHAR(20)
            zmena_hospitalizace_zacatek    DATE
            zmena_hospitalizace_konec      DATE
            xxxt01                         VARCHAR(100)
            xxxt03                         VARCHAR(100)
            identifikator_typ              VARCHAR(30)      NOT NULL  = 'Rodné číslo'
            duvod_osetrovani               VARCHAR(40)
            prevzeti_do_pece_predal        VARCHAR(150)
            prevzeti_do_pece_predal_icpe   VARCHAR(40)
)",
     {"PRIMARY KEY (id)",
      "UNIQUE legacy_id (legacy_id)",
      "KEY idx_neschopenky_pacient (pacient_id, neschopnost_od DESC)",
      "KEY idx_neschopenky_cislo (cislo_pn)"},
     {"fk_neschopenky_pacient (pacient_id) REFERENCES pacienti (id) ON DELETE CASCADE"}},
    {"npez_posudky_zadanky",
     R"(
            id                                 BIGINT UNSIGNED  NOT NULL
            pacient_id                         BIGINT UNSIGNED  NOT NULL
            pracoviste_id                      BIGINT UNSIGNED  NOT NULL  = 1
            kategorie                          VARCHAR(32)      NOT NULL  = 'ELP'
            podtyp                             VARCHAR(32)      NOT NULL  = 'ELP_RP'
            cislo_dokladu                      VARCHAR(64)
            npez_id                            VARCHAR(128)
            datum_vystaveni                    DATE             NOT NULL
            cas_vystaveni                      TIME
            platnost_do                        DATE
            druh_prohlidky                     VARCHAR(32)      NOT NULL  = 'PRAVIDELNA'
            rezim_skupiny                      VARCHAR(32)      NOT NULL  = 'SKUPINA_1'
            skupiny_rp                         VARCHAR(128)     NOT NULL  = 'B'
            doklad_typ                         VARCHAR(32)      NOT NULL  = 'OP'
            doklad_cislo                       VARCHAR(64)
            odborne_vysetreni                  BOOLEAN          NOT NULL  = 0
            odborne_vysetreni_specifikace      VARCHAR(255)
            dopravne_psychologicke_vysetreni   BOOLEAN          NOT NULL  = 0
            vysledek_posudku                   VARCHAR(32)      NOT NULL  = 'ZPUSOBILY'
            harmonizovane_kody                 VARCHAR(255)
            podminka_text                      TEXT
            poznamka_interni                   TEXT
            vystavil_lekar                     VARCHAR(150)
            vystavil_icz                       VARCHAR(20)
            vystavil_icp                       VARCHAR(20)
            stav_npez                          VARCHAR(32)      NOT NULL  = 'LOKALNI'
            odeslano_npez                      BOOLEAN          NOT NULL  = 0
            npez_odeslano_at                   DATETIME
            npez_zneplatneno_at                DATETIME
            duvod_zneplatneni                  VARCHAR(255)
            nahrazuje_id                       BIGINT UNSIGNED
            metadata_json                      LONGTEXT
            komunikacni_log                    LONGTEXT
            created_at                         TIMESTAMP                  = current_timestamp()
            updated_at                         TIMESTAMP                  = current_timestamp()
)",
     {"PRIMARY KEY (id)",
      "KEY idx_npez_pacient (pacient_id, datum_vystaveni)",
      "KEY idx_npez_kategorie (kategorie, podtyp)",
      "KEY idx_npez_central_id (npez_id)"},
     {}},
};
// clang-format on

std::string trimmed(std::string_view text) {
    // Only the space character counts as padding here; tabs and line breaks would stay in the
    // text. That is enough for the column lines, which are cut at their line breaks first and
    // padded with spaces. Spaces between words survive, so "INT UNSIGNED" keeps its inner one.
    const auto first = text.find_first_not_of(' ');
    // Text that is empty or made of spaces has no first character to start from. Returning here
    // keeps `substr` from being called with npos, which would throw std::out_of_range.
    // `expected_columns` relies on the empty result to recognise a blank line.
    if (first == std::string_view::npos) return {};
    // The last non-space needs no check of its own, since the line above has proved that at least
    // one exists. The + 1 turns two inclusive positions into a length: for "   DATE " the first is
    // 3 and the last is 6, so 6 - 3 + 1 = 4 characters are kept.
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Takes its argument by value and edits that copy in place, so a caller's string stays as it was.
// Only column types pass through it, on both sides of the comparison. Names and defaults do not,
// so the case of a default such as 'PLAYGROUND' is compared exactly.
std::string lower(std::string text) {
    // The parameter is an unsigned char because std::tolower is undefined for negative values
    // other than EOF, and a byte above 0x7F in a plain char can be negative. The cast back avoids
    // a narrowing from the int it returns. The result is written over its own source, which
    // `transform` allows.
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

/// A declared type as the server reports it: integers with their display widths, BOOLEAN as TINYINT(1), JSON as
/// the LONGTEXT it stands for.
std::string reported_type(std::string_view declared) {
    // Built on the first call and kept for the later ones. A key has to match the whole normalised
    // type, so "int unsigned" needs an entry beside "int": the server shows width 10 for the
    // unsigned type and 11 for the signed one. Keys are written in lower case, without outer
    // padding and with a single inner space, because that is the form the lookup below arrives
    // with. A type declared with its width, such as TINYINT(3) UNSIGNED, needs no entry.
    static const std::map<std::string, std::string, std::less<>> aliases = {
        {"boolean", "tinyint(1)"}, {"int", "int(11)"},   {"int unsigned", "int(10) unsigned"},
        {"bigint", "bigint(20)"},  {"json", "longtext"}, {"bigint unsigned", "bigint(20) unsigned"},
    };
    // Both steps come before the lookup, since the keys above are lower case and unpadded. The
    // text that `expected_columns` hands over still has the padding of the table: "   BIGINT
    // UNSIGNED  " becomes "bigint unsigned" here and only then finds its alias. Lowering also
    // changes the values inside an ENUM, which `columns_of` does to the server's text as well, so
    // the two still agree.
    std::string type = lower(trimmed(declared));
    // The server lists the values of an ENUM without a space after the comma, while the table
    // above has one for legibility. Each pass finds the first ", " and erases the character after
    // the comma: in "enum('varchar', 'text', ..." the comma is at 14, so the space at 15 goes. The
    // text gets shorter with every pass, so the loop ends. The five values of `datovy_typ` take
    // four passes. DECIMAL(10,2) is written without a space and stays untouched. An ENUM value
    // must not contain ", " itself, as it would be shortened too.
    for (std::size_t at; (at = type.find(", ")) != std::string::npos;) type.erase(at + 1, 1);
    // The lookup compares the complete type and not a prefix, so "bigint" cannot be taken for
    // "int" and "varchar(80)" finds nothing.
    const auto alias = aliases.find(type);
    // A type without an alias is returned as normalised: "VARCHAR(80)" gives "varchar(80)", and
    // "DATE" gives "date". So a type that the server reports under another spelling than its
    // declaration needs an entry in `aliases`; otherwise the columns declared with it fail the
    // comparison although the schema is right.
    return alias == aliases.end() ? type : alias->second;
}

// The one place that fixes how a column is written as text. `expected_columns` and `columns_of`
// both end here, so the format can change without breaking the comparison, as long as neither side
// builds its lines another way. The type must already be in the server's spelling, as nothing is
// normalised here. For example ("poradi", "int(11)", true, "1") gives "poradi int(11) NOT NULL =
// 1".
std::string column_line(std::string_view name, std::string_view type, bool not_null, std::string_view dflt) {
    // The name leads the line, which lets the test drop the map's keys later and still tell in a
    // failure which column is meant.
    std::string line = std::string(name) + " " + std::string(type);
    if (not_null) line += " NOT NULL";
    // An empty `dflt` means that the column has no default. A default that is an empty SQL string
    // is not empty here, because it arrives with its quotes: the text '' has two characters and is
    // written as " = ''". A column that lost such a default is therefore still noticed.
    if (!dflt.empty()) line += " = " + std::string(dflt);
    return line;
}

/// Each as `column_line` writes it, by name.
std::map<std::string, std::string> expected_columns(const ExpectedTable& table) {
    // Keyed by column name, so iteration yields the lines sorted by name, as the map from
    // `columns_of` does. A name written twice in the same table description would keep only the
    // later line.
    std::map<std::string, std::string> columns;
    // A view that shrinks from the front as the lines are taken off. It only moves its bounds over
    // the literal; the table's own `columns` stays as it is, which the second use of the table in
    // another test depends on.
    std::string_view rest = table.columns;
    // One pass for each line of the raw string. The loop ends when the part after the last line
    // break is empty, or when a last line without a break has been taken.
    while (!rest.empty()) {
        // npos when the remaining text has no further line break. The next two lines handle that
        // case differently, so the value is kept and not converted to a length.
        const auto end = rest.find('\n');
        // With `end` at npos, `substr` simply takes everything that is left. The result of
        // `trimmed` is an owned string, so `rest` can be moved on in the next line without
        // affecting it.
        std::string line = trimmed(rest.substr(0, end));
        // Has to come before the blank-line check below: a `continue` without having moved on
        // would read the same line for ever. The npos case needs its own branch as well, since
        // npos + 1 wraps around to 0 and `rest.substr(0)` would start the text over again.
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        // Each raw string opens with a line break right after its parenthesis, so the first piece
        // of every table is empty. Without this check it would be entered as a column with an
        // empty name, and the comparison would miss it on the server's side.
        if (line.empty()) continue;

        // The line is trimmed, so it starts with the name and the first space ends it. A column
        // name with a space in it cannot be written in this notation, and each line needs a type
        // after the name: without any space there would be nothing to separate the two.
        const auto name_end = line.find(' ');
        const std::string name = line.substr(0, name_end);
        // Holds the type and all that follows it, including the padding in front. The parts are
        // then cut off from the right, the default first and "NOT NULL" second, until the type
        // alone is left. For "poradi   INT   = 0" that gives the default "0", no "NOT NULL", and
        // finally the line "poradi int(11) = 0", a nullable column with a default.
        std::string type = line.substr(name_end + 1);
        // Stays empty when the line has no " = ", which `column_line` takes as a column without a
        // default.
        std::string dflt;
        // The default has to go before "NOT NULL" is looked for: that cut drops everything behind
        // it, so in the other order the default would be lost. The first " = " is taken, so a
        // default may contain the same sequence but a type may not. The spaces on both sides are
        // part of the search, so "=" has to be written with a space before and after it.
        if (const auto at = type.find(" = "); at != std::string::npos) {
            // The 3 skips the space, the equals sign and the space that were found. Quotes and
            // case are kept, because the server reports a text default with its quotes too:
            // VARCHAR(20) with = 'Vypnuto' must give 'Vypnuto' and not the bare word. Numbers are
            // compared as text, so 0.00 and 0 are different defaults and the table has to show the
            // digits the server shows.
            dflt = trimmed(type.substr(at + 3));
            // Cuts at the space that starts " = ". It has to follow the line above, which still
            // reads the default out of the same string.
            type.resize(at);
        }
        // The position does two jobs: it says where to cut, and whether it is npos says later if
        // the column refuses NULL. It is stored before the string is shortened, since a second
        // search after the cut would find nothing.
        const auto not_null = type.find(" NOT NULL");
        // Cuts at the last space before "NOT NULL". From "  INT UNSIGNED  NOT NULL" this leaves "
        // INT UNSIGNED " with its padding, which `reported_type` strips before it looks for an
        // alias.
        if (not_null != std::string::npos) type.resize(not_null);
        // By now `type` is the bare declaration, so it can be turned into the server's spelling.
        // "id BIGINT UNSIGNED NOT NULL" ends up as "id bigint(20) unsigned NOT NULL", the same
        // text `columns_of` produces for that column.
        columns[name] = column_line(name, reported_type(type), not_null != std::string::npos, dflt);
    }
    return columns;
}

// Makes owned strings of the views in the table, so that the expected list has the same element
// type as the lists `keys_of` and `foreign_keys_of` return when gmock matches them. An empty list
// stays empty, and what that means depends on the matcher: `IsSupersetOf` then accepts whatever is
// there, while `UnorderedElementsAreArray` accepts only an empty list.
std::vector<std::string> texts(const std::vector<std::string_view>& views) {
    // Picks the vector's range constructor, which constructs each string explicitly from its view.
    // That is needed because a string_view does not convert to std::string implicitly, so the
    // vector of views could not be returned as it is.
    return {views.begin(), views.end()};
}

// Gives each test a connection to the shared database and the three readers that describe a table
// in the notation of `expected_tables`. GoogleTest runs `SetUpTestSuite` once, before it
// constructs the fixture for the first test, and then constructs a new fixture for each test. The
// readers query by table name, and for a table that does not exist they return an empty result
// instead of failing, so it is up to the test to treat emptiness as an error.
class FinalSchemaTest : public testing::Test {
protected:
    // One migration serves all: the tests only read, but for a patient that one of them adds and removes again.
    static void SetUpTestSuite() { database = create_migrated_database(DatabaseServer::shared()); }

    /// Each as `column_line` writes it.
    std::map<std::string, std::string> columns_of(std::string_view table) const {
        using Column = std::tuple<std::string, std::string, std::string, std::optional<std::string>>;
        // Filled by name, so the order in which the server returns the rows does not matter and
        // the query needs no ORDER BY. It stays empty when the database has no such table.
        std::map<std::string, std::string> columns;
        // DATABASE() limits the rows to the schema this connection was opened on; the server may
        // hold other databases with tables of the same names. The default is read as an optional
        // because COLUMN_DEFAULT is SQL NULL for a column that refuses NULL and has no default.
        // The other three values are present in each row.
        for (const auto& [name, type, nullable, dflt] : db.all<Column>(
                 "SELECT COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT FROM information_schema.COLUMNS"
                 " WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?",
                 table)) {
            // A nullable column without a default reports NULL as its default.
            const std::string shown = dflt && *dflt != "NULL" ? *dflt : "";
            // Both ways of having no default, SQL NULL and the word NULL, have become an empty
            // text by now, so an explicit DEFAULT NULL looks the same as none. IS_NULLABLE holds
            // the words YES and NO. For `navstevy` in `pacienti_pocty` the server's "bigint(20)",
            // "NO" and "0" give "navstevy bigint(20) NOT NULL = 0", which is what
            // `expected_columns` makes of its BIGINT line. The type is lowered as a whole because
            // an ENUM keeps the case of its values, and `reported_type` has lowered them on the
            // other side.
            columns[name] = column_line(name, lower(type), nullable == "NO", shown);
        }
        // An existing table has at least one column, so an empty map can only mean that the table
        // is not there. `EveryTableHasItsColumns` relies on that.
        return columns;
    }

    /// "PRIMARY KEY (a, b)", "UNIQUE name (a)" or "KEY name (a, b DESC)".
    std::vector<std::string> keys_of(std::string_view table) const {
        using IndexColumn = std::tuple<std::string, std::int64_t, std::string, std::optional<std::string>>;
        // Maps the name of an index to its text while the rows come in. Until the rows have all
        // been read, each text lacks its closing parenthesis, as only then is it known that no
        // further column follows.
        std::map<std::string, std::string> keys;
        // The server returns one row for each column of an index, not one for each index. The loop
        // appends columns in the order they arrive, so sorting by SEQ_IN_INDEX is what makes
        // "(pacient_id, datum DESC)" come out in index order and not reversed. COLLATION is
        // optional because the server can report NULL for an index that keeps no sort order.
        for (const auto& [name, non_unique, column, order] : db.all<IndexColumn>(
                 "SELECT INDEX_NAME, NON_UNIQUE, COLUMN_NAME, COLLATION FROM information_schema.STATISTICS"
                 " WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? ORDER BY INDEX_NAME, SEQ_IN_INDEX",
                 table)) {
            // The first row of an index creates an empty text under its name; later rows find the
            // one already begun. The reference stays valid for the rest of the pass, since nothing
            // else is inserted before it ends.
            auto& key = keys[name];
            // Emptiness marks the first column of an index. It works as a flag because the branch
            // below writes an opening at once, so the text is not empty again when the second
            // column arrives.
            if (key.empty()) {
                // PRIMARY is the name the server gives the index of every primary key, and
                // NON_UNIQUE is 0 for an index that rejects duplicates. So `legacy_id` with 0
                // starts as "UNIQUE legacy_id (", and `idx_pacienti_rc` with 1 as "KEY
                // idx_pacienti_rc (". The parentheses around the inner choice are needed because +
                // binds tighter than ?:. Without them the name would be added to the "UNIQUE "
                // branch only.
                key = name == "PRIMARY" ? "PRIMARY KEY (" : (non_unique ? "KEY " : "UNIQUE ") + name + " (";
            } else {
                // The separator goes in front of the second and later columns, so no trailing one
                // has to be removed. The space after the comma is part of the notation: the lists
                // in `expected_tables` are compared as text and have it too.
                key += ", ";
            }
            // "D" marks a descending column. "A" and a missing value both leave the name alone,
            // since comparing an empty optional with "D" gives false. For
            // `idx_navstevy_pacient_datum` the rows `pacient_id` with "A" and `datum` with "D" add
            // up to "(pacient_id, datum DESC" before the parenthesis is closed.
            key += column + (order == "D" ? " DESC" : "");
        }
        std::vector<std::string> rendered;
        // Closes each text now that its columns are complete. One entry results for each index,
        // however many columns it has.
        for (auto& [name, key] : keys) rendered.push_back(key + ")");
        // The order follows the names of the indexes and not the order of the table's declaration.
        // The caller compares with a matcher that ignores order, so `keys` in `expected_tables`
        // can be listed in whatever order reads best.
        return rendered;
    }

    /// "name (column) REFERENCES table (column) ON DELETE rule".
    std::vector<std::string> foreign_keys_of(std::string_view table) const {
        using Key = std::tuple<std::string, std::string, std::string, std::string, std::string>;
        // Needs no map as in `keys_of`: the foreign keys described here have a single column each,
        // so one row is one constraint. A constraint over several columns would come out as one
        // line for each of them.
        std::vector<std::string> rendered;
        // KEY_COLUMN_USAGE knows the columns and REFERENTIAL_CONSTRAINTS knows the delete rule, so
        // the two have to be joined. The join includes the table name as well as the constraint's,
        // so that a rule is only paired with the constraint of its own table. Rows for primary and
        // unique keys are in the same view but refer to no table, and the last condition leaves
        // them out.
        for (const auto& [name, column, target, target_column, rule] : db.all<Key>(
                 "SELECT k.CONSTRAINT_NAME, k.COLUMN_NAME, k.REFERENCED_TABLE_NAME, k.REFERENCED_COLUMN_NAME,"
                 " r.DELETE_RULE FROM information_schema.KEY_COLUMN_USAGE k"
                 " JOIN information_schema.REFERENTIAL_CONSTRAINTS r ON r.CONSTRAINT_SCHEMA = k.CONSTRAINT_SCHEMA"
                 " AND r.CONSTRAINT_NAME = k.CONSTRAINT_NAME AND r.TABLE_NAME = k.TABLE_NAME"
                 " WHERE k.TABLE_SCHEMA = DATABASE() AND k.TABLE_NAME = ? AND k.REFERENCED_TABLE_NAME IS NOT NULL",
                 table)) {
            // The rule is taken over in the server's own words. For `soubory_vykonu_polozky` this
            // gives "fk_svp_soubor (soubor_id) REFERENCES soubory_vykonu (id) ON DELETE CASCADE".
            // A rule changed from CASCADE to SET NULL therefore changes the text and fails the
            // comparison, although the constraint keeps its name and columns.
            rendered.push_back(name + " (" + column + ") REFERENCES " + target + " (" + target_column + ") ON DELETE " +
                               rule);
        }
        // Empty both for a table without foreign keys and for a table that does not exist.
        // `EveryTableHasItsKeys` can still tell them apart, because each described table lists a
        // primary key, which a missing table cannot show.
        return rendered;
    }

    // Only the name of the database is shared, not a connection. It is static because
    // `SetUpTestSuite` runs before there is a fixture object to hold it, and inline lets it be
    // defined here without a second definition outside the class.
    static inline std::string database;
    // Runs whenever a fixture is constructed, that is once for each test. It reads `database`, so
    // it depends on `SetUpTestSuite` having stored the name before, which GoogleTest's order of
    // calls ensures. Being const does not make the connection read-only: one test inserts, updates
    // and deletes through it.
    const Db db = DatabaseServer::shared().connect(database);
};

// Compares the columns in both directions: a column that the description lacks fails the test just
// like one that the database lacks. A migration that adds, drops or alters a column of a listed
// table has to be matched by an edit of its entry in `expected_tables`. A table that is in the
// database but not in the list is not looked at here.
TEST_F(FinalSchemaTest, EveryTableHasItsColumns) {
    for (const auto& table : expected_tables) {
        // The loop runs many comparisons from the same source line, so a failure would not say
        // which table it belongs to. The trace adds the name to each failure reported within this
        // pass and is dropped at the end of it.
        SCOPED_TRACE(table.name);
        // One query for each table. The result is kept because it is used twice, first to see
        // whether the table exists and then for the comparison.
        const auto actual = columns_of(table.name);
        // Checked before the comparison, which would otherwise report every expected column of the
        // table as absent and bury the real reason in a long list.
        if (actual.empty()) {
            // Records a failure without leaving the test, so that one run names each missing table
            // and also compares the ones that are there. A fatal assertion would stop at the
            // first.
            ADD_FAILURE() << "missing table";
            continue;
        }

        // Only the lines are kept from the map. The name is not lost, as each line starts with it,
        // and gmock prints the complete lines when they differ.
        std::vector<std::string> expected;
        for (const auto& [name, line] : expected_columns(table)) expected.push_back(line);
        // The same flattening for the server's side, so that two plain lists of strings meet in
        // the matcher.
        std::vector<std::string> found;
        for (const auto& [name, line] : actual) found.push_back(line);
        // Order plays no part, so a column that moved within its table is not a difference. A
        // changed column shows up on both sides: were `body` nullable in the database, "body
        // int(11) = 0" would be reported as unexpected and "body int(11) NOT NULL = 0" as having
        // no match.
        EXPECT_THAT(found, UnorderedElementsAreArray(expected));
    }
}

// Holds the two kinds of key to different standards: indexes may be more than the list, foreign
// keys may not. `limity_pojistoven` shows why: its foreign key is on `pojistovna_kod`, but its
// only listed index with that column starts with `icz` and cannot serve the constraint. InnoDB
// therefore adds an index that no entry mentions. Requiring equal lists would fail on a correct
// schema.
TEST_F(FinalSchemaTest, EveryTableHasItsKeys) {
    for (const auto& table : expected_tables) {
        // Names the table for both checks below; either can fail without keeping the other from
        // running.
        SCOPED_TRACE(table.name);
        // InnoDB adds an index of its own for a foreign key that has none, and the upkeep may add more.
        EXPECT_THAT(keys_of(table.name), IsSupersetOf(texts(table.keys)));
        // Nothing creates a foreign key on its own the way InnoDB creates an index, so the list
        // has to match completely. For a table whose entry has an empty list, the check fails as
        // soon as the database holds a constraint there.
        EXPECT_THAT(foreign_keys_of(table.name), UnorderedElementsAreArray(texts(table.foreign_keys)));
    }
}

// Looks at the whole database and not only at `expected_tables`, so a table that a migration adds
// without describing it is held to the same engine and collation. The table's own setting and
// those of its columns are checked separately, since a column can carry a collation that differs
// from its table's default.
TEST_F(FinalSchemaTest, EveryTableIsInnoDbInCzechUtf8) {
    using Table = std::tuple<std::string, std::string, std::string>;
    // The three values are read as plain strings, so the check counts on each row having an engine
    // and a collation. That holds for base tables; information_schema lists views here as well,
    // with NULL in both.
    const auto tables = db.all<Table>(
        "SELECT TABLE_NAME, ENGINE, TABLE_COLLATION FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()");
    // Keeps the loop below from passing without having checked anything, as it would on an empty
    // result. It asks for at least the described number and not the exact one, because the
    // database may hold tables that are not described. The check is not fatal, so the loop runs
    // even when it fails.
    EXPECT_GE(tables.size(), std::size(expected_tables));
    for (const auto& [name, engine, collation] : tables) {
        // The constraints checked in `EveryTableHasItsKeys` depend on this: the delete rules only
        // take effect in an engine that enforces foreign keys, as InnoDB does.
        EXPECT_EQ(engine, "InnoDB") << name;
        // This is only the default that new text columns of the table inherit. Existing columns
        // keep the collation they were created with, which is why the query below goes through
        // them one by one.
        EXPECT_EQ(collation, "utf8mb4_czech_ci") << name;
    }
    // Asks for the exceptions and expects none, so a failure prints the offending columns as
    // "table.column" instead of a bare count. Columns that hold no text have a NULL collation;
    // comparing NULL with <> is not true, so they drop out without a condition of their own. The
    // exemption is needed for `hodnoty_json` in `laborator_vysledky`, the one described column
    // declared as JSON.
    EXPECT_EQ(db.all<std::string>("SELECT CONCAT(TABLE_NAME, '.', COLUMN_NAME) FROM information_schema.COLUMNS"
                                  " WHERE TABLE_SCHEMA = DATABASE() AND COLLATION_NAME <> 'utf8mb4_czech_ci'"
                                  // JSON is LONGTEXT in the binary collation.
                                  " AND NOT (DATA_TYPE = 'longtext' AND COLLATION_NAME = 'utf8mb4_bin')"),
              std::vector<std::string>{});
}

// Shows that the database itself keeps `rc_bez_lomitka` in step with `rodne_cislo`: the test
// writes only the latter, once by an insert and once by an update, and reads the former back after
// each. This is the one test here that writes to the shared database, so it has to remove its row
// again.
TEST_F(FinalSchemaTest, BirthNumberWithoutSlashFollowsTheBirthNumber) {
    // Besides the id, these four are the columns of `pacienti` that refuse NULL and have no
    // default. A further required column without a default in that table would have to be supplied
    // here as well. `insert` returns the id of the new row, and the statements below use it so
    // that they touch this row only.
    const auto id = db.insert(
        "pacienti",
        {{"rodne_cislo", "806212/1234"}, {"jmeno", "Jana"}, {"prijmeni", "Nováková"}, {"pojistovna_kod", "111"}});
    // The value is the birth number with its slash taken out: "806212/1234" has eleven characters
    // and the ten digits "8062121234" remain. Nothing in the insert mentions the column, so the
    // value can only come from the database.
    EXPECT_EQ(db.one<std::string>("SELECT rc_bez_lomitka FROM pacienti WHERE id = ?", id), "8062121234");
    // Changes `rodne_cislo` alone and to different last digits. This separates a value that
    // follows its source from one that was filled in once at the insert.
    db.execute("UPDATE pacienti SET rodne_cislo = ? WHERE id = ?", "806212/4321", id);
    // A value left over from the insert would still read "8062121234" here, so the check tells the
    // two cases apart.
    EXPECT_EQ(db.one<std::string>("SELECT rc_bez_lomitka FROM pacienti WHERE id = ?", id), "8062124321");
    // Without this, `SampleRowsFindNoPatientsAndAreGone` could count one patient in the same
    // database. The checks above are EXPECT and not ASSERT, so this line is reached when one of
    // them fails; turning them into ASSERT would leave the row behind on a failure.
    db.execute("DELETE FROM pacienti WHERE id = ?", id);
}

// Checks rows that the migration itself puts into `stom_znacky`, picking marks whose characters
// are easily damaged on their way from the migration through the connection and back.
TEST_F(FinalSchemaTest, DentalMarksKeepTheirCharacters) {
    // The full set of marks, counted right after the migration. A migration that adds or removes a
    // mark has to change this number too.
    EXPECT_EQ(db.one<std::int64_t>("SELECT COUNT(*) FROM stom_znacky"), 20);
    using Mark = std::tuple<std::string, std::string>;
    // The result is compared as an ordered list, hence the ORDER BY; the keys are text, so "01"
    // sorts before "07" and "07" before "10". The mark of "01" lies outside ASCII and takes
    // several bytes for each character, so a wrong character set on the way would alter it. The
    // mark of "07" is a slash and one backslash, written as two in C++. A backslash is also the
    // escape character in SQL strings, so one level of escaping too few or too many would show.
    EXPECT_EQ(db.all<Mark>("SELECT klic, znak FROM stom_znacky WHERE klic IN ('01', '07', '10') ORDER BY klic"),
              (std::vector<Mark>{{"01", "░░"}, {"07", "/\\"}, {"10", ""}}));
}

// Makes sure that a migrated database starts without patients and without what hangs on them, and
// that no user comes with certificate data. It counts on the other tests leaving these tables
// empty. The one test that adds a patient deletes it again, so the two can run in either order.
TEST_F(FinalSchemaTest, SampleRowsFindNoPatientsAndAreGone) {
    // The names are spliced into the statement because a table name cannot be bound as a parameter
    // the way a value can. They are literals from this list, so nothing from outside gets into the
    // SQL. `pacienti` comes first and the others hold records that refer to a patient or a visit,
    // so each table is counted by itself instead of relying on the patients alone.
    for (const auto* table : {"pacienti", "pacient_diagnozy", "navstevy", "seznam_gravidit", "zubni_kriz"}) {
        // The name is added to the message because the five counts share this line. The check is
        // not fatal, so a run with leftovers in several tables names each of them.
        EXPECT_EQ(db.one<std::int64_t>(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
    }
    // Users may exist after a migration; only their certificate columns have to be empty. The OR
    // counts a user as soon as either column holds something, and because the test is for NULL, an
    // empty text stored in one of them would count as well.
    EXPECT_EQ(db.one<std::int64_t>("SELECT COUNT(*) FROM uzivatele WHERE erp_cert_ssl_data IS NOT NULL"
                                   " OR erp_cert_ca_data IS NOT NULL"),
              0);
}

}  // namespace
}  // namespace talvoran::test
