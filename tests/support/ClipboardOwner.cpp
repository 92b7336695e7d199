// Another application for clipboard tests: owns the CLIPBOARD selection and offers several
// targets at once, which xclip cannot do. Prints "ready" once it owns the selection and exits
// when it loses it, once the incremental answers under way are sent, as xclip does. Once it owns
// the selection it also writes the root-window property _TANDLE_CLIPBOARD_OWNER: a client that has
// seen that change has seen the change of owner, and an X toolkit that takes its time from events
// is then no older than the new owner.
//
//   ClipboardOwner [--offer TARGET TEXT]... [--offer-file TARGET PATH]... [--ignore TARGET]...
//                  [--freeze TARGET]... [--answer-late TARGET]... [--chunk BYTES] [--report]
//                  [--answer-after MS] [--chunk-every MS] [--xlib-errors]
//                  [--then-offer TARGET TEXT]...
//
// --ignore leaves requests for TARGET unanswered (--ignore TARGETS makes a silent owner);
// --freeze stops at a request for TARGET and handles nothing more, as a hung application does:
// it neither answers nor quits when another client takes the clipboard (kill it to end it);
// --answer-late first hands the requestor of TARGET an answer to an earlier request, with no
// data, as a reader whose window id once belonged to a reader that has gone may receive, and
// only 0.3 s later its own answer;
// --chunk sends data longer than BYTES incrementally (INCR), BYTES at a time;
// --report prints "sent TARGET" once the data of an offered target has been handed over (the
// last chunk too, when sent incrementally), so a test knows that the reader has it, "sending
// TARGET" once the reader has taken the first chunk of an incremental answer, "ignored TARGET"
// or "frozen TARGET" once a request it leaves unanswered has come, so a test knows that the
// reader waits for it;
// --answer-after waits MS before it answers a request for an offered target, and --chunk-every
// before each chunk, as a busy or slow application does;
// --xlib-errors ends the owner at an X error with Xlib's default handler's message and exit
// status, as most small X tools do; with --report an error of an answer comes before its "sent".
// --then-offer makes the next copy follow the first incremental answer at once: once the reader
// has taken the answer's last bytes, a second window of this owner takes the clipboard with the
// offers of --then-offer, and then the first window sends the zero-length chunk that ends the
// answer and goes, as xclip does when it loses the clipboard. The server is held meanwhile, so
// the reader hears of the new owner, and finds the first one gone, before the end of its answer
// reaches it. The owner then stays with the second copy until another client takes it.

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

xcb_connection_t* c;

xcb_atom_t atom(const std::string& name) {
    auto reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
    xcb_atom_t a = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return a;
}

struct Transfer {
    std::string data;
    std::size_t offset = 0;
    xcb_atom_t type = XCB_NONE;
    std::string name;
};

void put(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, const char* data, std::size_t n) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 8, static_cast<uint32_t>(n),
                        data);
}

bool xlibErrors = false;
std::deque<xcb_generic_event_t*> pending; // events read while looking for errors

void die(const xcb_generic_error_t& error) {
    std::fprintf(stderr,
                 "X Error of failed request: error %d\n  Major opcode of failed request: %d\n",
                 error.error_code, error.major_code);
    std::exit(1);
}

// Whether every request so far has been carried out: the server has answered them all, and
// an error among them ends the owner under --xlib-errors.
void settle() {
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(c)) {
        if (event->response_type == 0 && xlibErrors)
            die(*reinterpret_cast<xcb_generic_error_t*>(event));
        pending.push_back(event);
    }
}

xcb_generic_event_t* nextEvent() {
    if (pending.empty())
        return xcb_wait_for_event(c);
    xcb_generic_event_t* event = pending.front();
    pending.pop_front();
    return event;
}

void notify(const xcb_selection_request_event_t& r, xcb_atom_t property) {
    xcb_selection_notify_event_t e{};
    e.response_type = XCB_SELECTION_NOTIFY;
    e.time = r.time;
    e.requestor = r.requestor;
    e.selection = r.selection;
    e.target = r.target;
    e.property = property;
    xcb_send_event(c, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::pair<std::string, std::string>> offers, thenOffers;
    std::set<std::string> ignored, frozen, answeredLate;
    std::size_t chunk = 0;
    useconds_t answerAfter = 0, chunkEvery = 0;
    bool report = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--offer" && i + 2 < argc) {
            offers.emplace_back(argv[i + 1], argv[i + 2]);
            i += 2;
        } else if (arg == "--then-offer" && i + 2 < argc) {
            thenOffers.emplace_back(argv[i + 1], argv[i + 2]);
            i += 2;
        } else if (arg == "--offer-file" && i + 2 < argc) {
            std::ifstream in(argv[i + 2], std::ios::binary);
            offers.emplace_back(argv[i + 1], std::string(std::istreambuf_iterator<char>(in), {}));
            i += 2;
        } else if (arg == "--ignore" && i + 1 < argc) {
            ignored.insert(argv[++i]);
        } else if (arg == "--freeze" && i + 1 < argc) {
            frozen.insert(argv[++i]);
        } else if (arg == "--answer-late" && i + 1 < argc) {
            answeredLate.insert(argv[++i]);
        } else if (arg == "--chunk" && i + 1 < argc) {
            chunk = std::strtoul(argv[++i], nullptr, 10);
        } else if (arg == "--answer-after" && i + 1 < argc) {
            answerAfter = static_cast<useconds_t>(std::strtoul(argv[++i], nullptr, 10) * 1000);
        } else if (arg == "--chunk-every" && i + 1 < argc) {
            chunkEvery = static_cast<useconds_t>(std::strtoul(argv[++i], nullptr, 10) * 1000);
        } else if (arg == "--xlib-errors") {
            xlibErrors = true;
        } else if (arg == "--report") {
            report = true;
        } else {
            std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t clipboard = atom("CLIPBOARD"), targets = atom("TARGETS"),
                     timestamp = atom("TIMESTAMP"), incr = atom("INCR");
    std::map<xcb_atom_t, std::pair<std::string, std::string>> byAtom; // atom -> (name, data)
    for (const auto& [name, data] : offers)
        byAtom.emplace(atom(name), std::pair(name, data));
    // The window of the next copy, with --then-offer; none until it takes the clipboard.
    xcb_window_t next = XCB_NONE;
    if (!thenOffers.empty()) {
        next = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, next, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    bool handedOver = false;
    // The first window's last answer is whole but for its end: the next copy takes over.
    auto handOver = [&](xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type) {
        xcb_flush(c);
        usleep(50 * 1000); // the reader waits for the end of the answer now
        xcb_grab_server(c);
        xcb_set_selection_owner(c, next, clipboard, XCB_CURRENT_TIME);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, atom("_TANDLE_CLIPBOARD_OWNER"),
                            XCB_ATOM_WINDOW, 32, 1, &next);
        settle();
        usleep(50 * 1000); // the reader has heard of the new owner; its questions wait
        put(requestor, property, type, "", 0);
        xcb_destroy_window(c, window);
        xcb_ungrab_server(c);
        settle();
        handedOver = true;
        byAtom.clear();
        offers = thenOffers;
        for (const auto& [name, data] : offers)
            byAtom.emplace(atom(name), std::pair(name, data));
    };
    xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, atom("_TANDLE_CLIPBOARD_OWNER"),
                        XCB_ATOM_WINDOW, 32, 1, &window);
    xcb_flush(c);
    std::printf("ready\n");
    std::fflush(stdout);

    std::map<std::pair<xcb_window_t, xcb_atom_t>, Transfer> transfers;
    bool lost = false; // another client has the clipboard now
    auto sent = [&](const std::string& name) {
        if (!report)
            return;
        settle();
        std::printf("sent %s\n", name.c_str());
        std::fflush(stdout);
    };
    while (xcb_generic_event_t* event = nextEvent()) {
        const uint8_t type = event->response_type & 0x7f;
        if (event->response_type == 0 && xlibErrors)
            die(*reinterpret_cast<xcb_generic_error_t*>(event));
        if (type == XCB_SELECTION_CLEAR) {
            // The first window's loss to the second is this owner's own doing.
            if (handedOver &&
                reinterpret_cast<xcb_selection_clear_event_t*>(event)->owner == window) {
                std::free(event);
                continue;
            }
            lost = true;
            if (transfers.empty()) {
                std::free(event);
                break;
            }
        }
        if (type == XCB_SELECTION_REQUEST) {
            const auto r = *reinterpret_cast<xcb_selection_request_event_t*>(event);
            const xcb_atom_t property = r.property == XCB_NONE ? r.target : r.property;
            auto found = byAtom.find(r.target);
            const std::string name = r.target == targets     ? "TARGETS"
                                     : found != byAtom.end() ? found->second.first
                                                             : std::string();
            if (frozen.count(name)) {
                std::printf("frozen %s\n", name.c_str());
                std::fflush(stdout);
                for (;;)
                    pause();
            }
            if (answeredLate.count(name)) {
                // Stamped with a time before the request's, as an earlier request's answer is.
                auto earlier = r;
                earlier.time = r.time > 1 ? r.time - 1 : 1;
                notify(earlier, property);
                // The reader looks for data before the real answer brings it.
                xcb_flush(c);
                usleep(300 * 1000);
            }
            if (found != byAtom.end() && !ignored.count(name))
                usleep(answerAfter);
            if (ignored.count(name)) {
                // Never answer, as a hung application would.
                if (report) {
                    std::printf("ignored %s\n", name.c_str());
                    std::fflush(stdout);
                }
            } else if (r.target == targets) {
                std::vector<xcb_atom_t> list{targets, timestamp};
                for (const auto& offer : offers)
                    list.push_back(atom(offer.first));
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, r.requestor, property, XCB_ATOM_ATOM,
                                    32, static_cast<uint32_t>(list.size()), list.data());
                notify(r, property);
            } else if (r.target == timestamp) {
                const uint32_t zero = 0;
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, r.requestor, property,
                                    XCB_ATOM_INTEGER, 32, 1, &zero);
                notify(r, property);
            } else if (found == byAtom.end()) {
                notify(r, XCB_NONE);
            } else if (chunk > 0 && found->second.second.size() > chunk) {
                const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(c, r.requestor, XCB_CW_EVENT_MASK, &mask);
                const auto size = static_cast<uint32_t>(found->second.second.size());
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, r.requestor, property, incr, 32, 1,
                                    &size);
                transfers[{r.requestor, property}] =
                    Transfer{found->second.second, 0, r.target, found->second.first};
                notify(r, property);
            } else {
                const std::string& data = found->second.second;
                put(r.requestor, property, r.target, data.data(), data.size());
                notify(r, property);
                sent(found->second.first);
            }
        } else if (type == XCB_PROPERTY_NOTIFY) {
            auto* p = reinterpret_cast<xcb_property_notify_event_t*>(event);
            auto it = transfers.find({p->window, p->atom});
            if (p->state == XCB_PROPERTY_DELETE && it != transfers.end()) {
                Transfer& t = it->second;
                usleep(chunkEvery);
                if (report && t.offset == chunk) {
                    std::printf("sending %s\n", t.name.c_str());
                    std::fflush(stdout);
                }
                const std::size_t n = std::min(chunk, t.data.size() - t.offset);
                if (n == 0 && next != XCB_NONE && !handedOver)
                    handOver(p->window, p->atom, t.type);
                else
                    put(p->window, p->atom, t.type, t.data.data() + t.offset, n);
                t.offset += n;
                if (n == 0) {
                    // The zero-length chunk just sent ends the transfer.
                    const std::string name = t.name;
                    transfers.erase(it);
                    sent(name);
                    if (lost && transfers.empty()) {
                        std::free(event);
                        break;
                    }
                } else if (xlibErrors) {
                    settle();
                }
            }
        }
        std::free(event);
        xcb_flush(c);
    }
    xcb_disconnect(c);
    return 0;
}
