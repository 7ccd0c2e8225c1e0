#pragma once

#include <cstdint>
#include <string>

// The fields that the saves' inputs share with each other or with the rows they answer. Each list calls
// `add(key, member)` for every field, in the order of the array form.
namespace talvoran::visits {

/// A visit's measurements, fields and referral, from `glycemic` to `referringRequestDate`.
struct VisitDetails {
    std::string glycemic;
    std::string tyden;
    std::string pm;
    std::string moc_b;
    std::string moc_c;
    std::string pole1;
    std::string pole2;
    std::string pole3;
    std::string pole4;
    std::string spiro;
    std::string rtg;
    std::string fr;
    std::string referring_doctor;
    std::string referring_icz;
    std::string referring_specialty;
    std::string referring_request_date;

    template <class Add>
    void each(Add&& add) {
        add("glycemic", glycemic);
        add("tyden", tyden);
        add("pm", pm);
        add("mocB", moc_b);
        add("mocC", moc_c);
        add("pole1", pole1);
        add("pole2", pole2);
        add("pole3", pole3);
        add("pole4", pole4);
        add("spiro", spiro);
        add("rtg", rtg);
        add("fr", fr);
        add("referringDoctor", referring_doctor);
        add("referringIcz", referring_icz);
        add("referringSpecialty", referring_specialty);
        add("referringRequestDate", referring_request_date);
    }
};

/// A procedure of a visit, from `code` to `priceKc`.
struct ProcedureFields {
    std::string code;
    std::int64_t count = 0;
    std::string diagnosis;
    std::string specialty;
    std::string quadrant;
    std::string tooth;
    std::string price_kc;

    template <class Add>
    void each(Add&& add) {
        add("code", code);
        add("count", count);
        add("diagnosis", diagnosis);
        add("specialty", specialty);
        add("quadrant", quadrant);
        add("tooth", tooth);
        add("priceKc", price_kc);
    }
};

/// A material item of a visit, from `groupCode` to `tooth`.
struct ZulpFields {
    std::string group_code;
    std::string code;
    std::string quantity;
    std::string price_kc;
    std::string diagnosis;
    std::string quadrant;
    std::string tooth;

    template <class Add>
    void each(Add&& add) {
        add("groupCode", group_code);
        add("code", code);
        add("quantity", quantity);
        add("priceKc", price_kc);
        add("diagnosis", diagnosis);
        add("quadrant", quadrant);
        add("tooth", tooth);
    }
};

}  // namespace talvoran::visits
