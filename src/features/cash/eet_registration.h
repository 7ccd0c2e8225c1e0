#pragma once

#include <optional>
#include <string>

#include "db/db.h"
#include "net/certificate.h"
#include "net/http.h"

namespace talvoran::cash {

/// One sale as the workplace's settings and the receipt describe it.
struct EetSale {
    std::string mode;
    std::string certificate_base64;
    std::string password;
    std::string tax_id;
    std::string premises_id;
    std::string till_id;
    std::string receipt_number;
    /// "2026-01-05T10:20:30+01:00"
    std::string sale_time;
    double amount = 0;
    bool first_sending = true;
};

/// The codes of a signed sale, and the fiscal code when the service gave one.
struct EetSendOutcome {
    std::string pkp;
    std::string bkp;
    std::optional<std::string> fik;
    std::optional<std::string> send_error;
};

/// Where the sales go; read from the practice's parameters.
struct EetService {
    std::string playground_url;
    std::string production_url;
    /// The scheme and authority of the service's schema namespace and action.
    std::string namespace_authority;
};

EetService load_eet_service(const Db& db);

/// The public test certificate as base64, from "eet-playground" in the working folder or else beside the program.
std::string read_eet_playground_certificate(const std::string& name);
/// The password of the public test certificates, a parameter of the practice.
std::string eet_playground_password(const Db& db);

/// The sale ready to be signed: the endpoint's certificate, tax id and premises settled.
struct PreparedSale {
    bool production = false;
    std::string certificate_base64;
    std::string password;
    std::string tax_id;
    std::string premises_id;
    std::string till_id;
    std::string receipt_number;
    std::string sale_time;
    std::string amount;

    std::string plaintext() const;
};

/// The playground signs with the public test certificate unless the workplace brings one of a test tax id.
/// `playground_password` is the password of the public certificates.
PreparedSale prepare_eet_sale(const EetSale& sale, const std::string& playground_password);

/// The signature code and the security code of a sale.
struct EetCodes {
    std::string pkp;
    std::string bkp;
};
EetCodes eet_codes(const Certificate& certificate, const std::string& plaintext);

/// The values of one message beyond the sale, random in use and fixed in tests.
struct EetMessageIds {
    std::string message_uuid;
    std::string sent_at;
    std::string body_id;
    std::string token_id;
    std::string signature_id;
    std::string key_info_id;
    std::string reference_id;
};
EetMessageIds new_eet_message_ids();

/// The signed envelope of one sale.
std::string eet_envelope(const PreparedSale& sale, const Certificate& certificate, bool first_sending,
                         const EetMessageIds& ids, const std::string& namespace_authority);

/// The fiscal code or the service's error from its reply.
struct EetReply {
    std::optional<std::string> fik;
    std::optional<std::string> error;
};
EetReply read_eet_reply(const std::string& reply);

/// A sale signed and ready to be sent.
struct SignedSale {
    EetCodes codes;
    HttpRequest request;
};

/// Fails with "Chyba podpisu EET certifikátem: " and the reason.
SignedSale sign_eet_sale(const Db& db, const EetSale& sale);
/// Sends once; what went wrong is in the outcome.
EetSendOutcome send_eet_sale(const SignedSale& sale);

/// The date and time of a sale with the offset from UTC in force then; "9:05" is written "09:05:00".
std::string eet_sale_time(const Date& issue_date, std::string_view issue_time);

}  // namespace talvoran::cash
