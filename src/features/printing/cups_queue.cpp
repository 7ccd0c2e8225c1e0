#include "features/printing/cups_queue.h"

#include <cups/cups.h>

#include <memory>

#include "core/failure.h"
#include "core/text.h"

namespace talvoran::printing {
namespace {

// A scheduler that takes a request and answers nothing would otherwise keep the caller waiting for good.
constexpr int answer_limit_s = 5;

/// The scheduler of `CUPS_SERVER` (else this computer's) on a connection of its own, which gives a request up once
/// the scheduler has said nothing for `answer_limit_s`. Every request goes on this connection: some of the library's
/// calls (a printer looked up by name) ask again, when the scheduler does not answer as they expect, on a
/// connection of their own that waits minutes.
class Scheduler {
public:
    Scheduler() {
        http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, answer_limit_s * 1000,
                             nullptr);
        if (http_ == nullptr) {
            throw Failure(
                with_detail("Tisková služba tohoto počítače není dostupná: neběží, nebo je nastavena jiná "
                            "adresa.",
                            address()));
        }
        httpSetTimeout(http_, answer_limit_s, &Scheduler::give_up, this);
        // The least that it can answer, first: the default printer's name alone.
        ipp_t* asked = ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
        ippAddString(asked, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
        ippDelete(cupsDoRequest(http_, asked, "/"));
        if (const auto silent = failure_of([&] { fail_if_unanswered(); })) {
            httpClose(http_);
            fail("{}", *silent);
        }
        answered_ = true;
    }
    ~Scheduler() { httpClose(http_); }
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    http_t* http() const { return http_; }
    /// After a request that got no answer: says so, or that the scheduler is out of reach; nothing otherwise.
    /// `job_begun` is a job that the scheduler may hold although this connection never heard it finished.
    void fail_if_unanswered(bool job_begun = false) const {
        fail_if_fell_silent(job_begun);
        if (cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) {
            throw Failure(with_detail("Tisková služba tohoto počítače přestala odpovídat.", cupsLastErrorString()));
        }
    }
    /// After calls that pass a request's failure over and go on as if the scheduler had said nothing of use.
    void fail_if_fell_silent(bool job_begun = false) const {
        if (!timed_out_) return;
        const std::string silence =
            answered_ ? fmt::format("Tisková služba tohoto počítače přestala odpovídat: na dotaz neodpověděla do {} s.",
                                    answer_limit_s)
                      : fmt::format("Tisková služba tohoto počítače neodpověděla do {} s.", answer_limit_s);
        if (job_begun) {
            fail("{} Úloha mohla zůstat ve frontě tiskárny a vytisknout se, až služba znovu odpoví.", silence);
        }
        fail("{} K tisku se nic nezařadilo; zkuste to prosím za chvíli znovu.", silence);
    }

private:
    /// Where the scheduler was looked for: a local socket's path, or a host and port.
    static std::string address() {
        const std::string server = cupsServer();
        return server.starts_with('/') ? server : fmt::format("{}:{}", server, ippPort());
    }
    static int give_up(http_t* http, void* self) {
        static_cast<Scheduler*>(self)->timed_out_ = true;
        // The library asks again after a request given up; each further wait on this connection ends at once, so
        // that the whole call stays within one silence.
        httpSetTimeout(http, 0.001, &Scheduler::give_up, self);
        return 0;
    }

    http_t* http_ = nullptr;
    bool answered_ = false;
    bool timed_out_ = false;
};

struct Destinations {
    Scheduler scheduler;
    cups_dest_t* list = nullptr;
    int count = 0;

    Destinations() {
        count = cupsGetDests2(scheduler.http(), &list);
        // A list read before the scheduler fell silent, its default unknown, is no answer either.
        scheduler.fail_if_fell_silent();
        // No printer is an answer of its own; any other failure is the scheduler's, never an empty list.
        if (count == 0 && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE &&
            cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
            scheduler.fail_if_unanswered();
            throw Failure(
                with_detail("Tisková služba tohoto počítače nevydala seznam tiskáren.", cupsLastErrorString()));
        }
    }
    ~Destinations() { cupsFreeDests(count, list); }
    Destinations(const Destinations&) = delete;
    Destinations& operator=(const Destinations&) = delete;

    cups_dest_t* named(const std::string& name) const { return cupsGetDest(name.c_str(), nullptr, count, list); }
};

/// The printer's connection and what it supports; both freed at the end of the scope.
struct Connection {
    // The printers of the scheduler of `CUPS_SERVER`, which knows the queue by the name asked for.
    Destinations destinations;
    const Scheduler& scheduler = destinations.scheduler;
    http_t* http = scheduler.http();
    cups_dest_t* dest = nullptr;
    cups_dinfo_t* info = nullptr;

    explicit Connection(const std::string& printer) {
        dest = destinations.named(printer);
        if (dest == nullptr) fail("Tiskárna „{}“ neexistuje.", printer);
        info = cupsCopyDestInfo(http, dest);
        if (info == nullptr) {
            scheduler.fail_if_unanswered();
            fail("Tiskárna „{}“ není dostupná: {}", printer, cupsLastErrorString());
        }
    }
    ~Connection() {
        if (info != nullptr) cupsFreeDestInfo(info);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
};

MediaMargins margins_of(const cups_size_t& size) {
    // CUPS counts in hundredths of a millimetre.
    return {size.media,       size.width / 100.0, size.length / 100.0, size.left / 100.0,
            size.top / 100.0, size.right / 100.0, size.bottom / 100.0};
}

}  // namespace

PrinterList installed_printers() {
    const Destinations destinations;
    PrinterList list;
    for (int i = 0; i < destinations.count; ++i) {
        const cups_dest_t& dest = destinations.list[i];
        if (dest.instance != nullptr) continue;
        list.printers.emplace_back(dest.name);
        if (dest.is_default) list.default_printer = dest.name;
    }
    return list;
}

std::string printer_to_use(const std::string& name) {
    const std::string trimmed = trim(name);
    if (!trimmed.empty()) return trimmed;
    const Destinations destinations;
    for (int i = 0; i < destinations.count; ++i) {
        const cups_dest_t& dest = destinations.list[i];
        if (dest.is_default) return dest.name;
    }
    fail("Není nastavena výchozí tiskárna.");
}

std::optional<MediaMargins> printer_media(const std::string& printer, const std::string& standard_name,
                                          const std::string& token) {
    const Connection connection(printer);
    cups_size_t size{};
    if (cupsGetDestMediaByName(connection.http, connection.dest, connection.info, standard_name.c_str(),
                               CUPS_MEDIA_FLAGS_DEFAULT, &size) != 0) {
        return margins_of(size);
    }
    const int count =
        cupsGetDestMediaCount(connection.http, connection.dest, connection.info, CUPS_MEDIA_FLAGS_DEFAULT);
    for (int i = 0; i < count; ++i) {
        if (cupsGetDestMediaByIndex(connection.http, connection.dest, connection.info, i, CUPS_MEDIA_FLAGS_DEFAULT,
                                    &size) != 0 &&
            ascii_lower(size.media).find(ascii_lower(token)) != std::string::npos) {
            return margins_of(size);
        }
    }
    // The library takes a request unanswered for a printer without such media.
    connection.scheduler.fail_if_fell_silent();
    return std::nullopt;
}

void spool_pdf(const SpoolJob& job) {
    const Connection connection(job.printer);
    cups_option_t* options = nullptr;
    int count = 0;
    if (!job.media.empty()) count = cupsAddOption("media", job.media.c_str(), count, &options);
    count = cupsAddOption("orientation-requested", job.landscape ? "4" : "3", count, &options);
    int job_id = 0;
    const auto refused = [&](std::string_view step) {
        const std::string cause = cupsLastErrorString();
        cupsFreeOptions(count, options);
        // A job begun that the scheduler may still print is taken back where it answers again, so that the next
        // print does not come out twice.
        bool taken_back = job_id == 0;
        if (job_id > 0) {
            failure_of(
                [&] { taken_back = cupsCancelDestJob(Scheduler().http(), connection.dest, job_id) == IPP_STATUS_OK; });
        }
        connection.scheduler.fail_if_unanswered(!taken_back);
        fail("Tiskárna „{}“ {}: {}", job.printer, step, cause);
    };
    if (cupsCreateDestJob(connection.http, connection.dest, connection.info, &job_id, job.title.c_str(), count,
                          options) != IPP_STATUS_OK) {
        refused("odmítla tiskovou úlohu");
    }
    if (cupsStartDestDocument(connection.http, connection.dest, connection.info, job_id, job.title.c_str(),
                              CUPS_FORMAT_PDF, 0, nullptr, 1) != HTTP_STATUS_CONTINUE ||
        cupsWriteRequestData(connection.http, job.pdf.data(), job.pdf.size()) != HTTP_STATUS_CONTINUE) {
        refused("nepřijala tiskovou úlohu");
    }
    if (cupsFinishDestDocument(connection.http, connection.dest, connection.info) != IPP_STATUS_OK) {
        refused("nepřijala tiskovou úlohu");
    }
    cupsFreeOptions(count, options);
}

void set_a4_portrait_default(const std::string& printer) {
    failure_of([&] {
        const std::string target = printer_to_use(printer);
        Destinations destinations;
        cups_dest_t* dest = destinations.named(target);
        if (dest == nullptr) return;
        dest->num_options = cupsAddOption("media", "A4", dest->num_options, &dest->options);
        dest->num_options = cupsAddOption("orientation-requested", "3", dest->num_options, &dest->options);
        cupsSetDests2(destinations.scheduler.http(), destinations.count, destinations.list);
    });
}

}  // namespace talvoran::printing
