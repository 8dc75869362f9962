// One thread owns the connection and does every X call; other threads hand
// it jobs through a queue and a wake-up pipe and wait on a condition with a
// deadline. Because the thread never blocks on a single reply, it keeps
// answering selection requests (our own included) and counting owner
// changes while a read waits.
#include "platform/linux/x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <thread>

#include <fmt/format.h>

#include "platform/common/pasteboard_formats.h"
#include "platform/linux/x11_display.h"

namespace jorvabel::platform::linux_desktop {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Linux thread names hold at most 15 bytes.
constexpr const char* kThreadName = "jorvabel-xclip";
// An outgoing INCR transfer whose requestor stops reading is dropped after this.
constexpr auto kTransferTimeout = std::chrono::seconds(5);
// How long a caller waits at least for the connection's thread to run its
// job. A job waits on nothing but the X server, so only a server that stopped
// answering takes this long; a loaded machine may take seconds.
constexpr auto kJobDeadline = std::chrono::seconds(10);
// Reading properties 4 MiB (1 Mi 32-bit units) at a time.
constexpr long kPropertyReadUnits = 1L << 20;

// 32-bit property items arrive as C longs; keep them as little-endian
// 32-bit units so the bytes mean the same on every machine.
Bytes pack_longs(const unsigned char* data, unsigned long count) {
  Bytes out(count * 4);
  const auto* items = reinterpret_cast<const long*>(data);
  for (unsigned long i = 0; i < count; ++i) {
    auto v = static_cast<std::uint32_t>(items[i]);
    for (int b = 0; b < 4; ++b) out[i * 4 + b] = static_cast<std::uint8_t>(v >> (8 * b));
  }
  return out;
}

}  // namespace

class ClipboardConnection {
 public:
  static PasteboardResult<std::shared_ptr<ClipboardConnection>> open(std::chrono::milliseconds read_timeout) {
    auto connection = std::shared_ptr<ClipboardConnection>(new ClipboardConnection(read_timeout));
    if (auto started = connection->start(); !started) return std::unexpected(started.error());
    return connection;
  }

  ~ClipboardConnection() {
    stopping_ = true;
    wake();
    if (thread_.joinable()) thread_.join();
    if (wake_[0] >= 0) ::close(wake_[0]);
    if (wake_[1] >= 0) ::close(wake_[1]);
  }

  bool alive() const { return alive_; }
  std::uint64_t change_count() const { return change_count_; }

  // The bytes of `target` (32-bit data as little-endian units), at most
  // max_bytes + 1 of them. `timed_out` tells whether a failure was the
  // owner's silence.
  PasteboardResult<Bytes> read(std::string target, std::size_t max_bytes, bool* timed_out = nullptr) {
    if (timed_out) *timed_out = false;
    std::lock_guard one_read(read_mutex_);
    std::unique_lock lock(mutex_);
    if (!alive_) return std::unexpected(std::string(kLost));
    // From a value: clang cannot default-construct a nested struct with
    // member initialisers in place while the outer class is being defined.
    incoming_.emplace(Incoming{});
    incoming_->target_name = target;
    incoming_->max_bytes = max_bytes;
    incoming_->last_progress = SteadyClock::now();
    jobs_.push_back([this] { start_read(); });
    wake();
    for (;;) {
      if (incoming_->done) {
        auto result = std::move(incoming_->result);
        incoming_.reset();
        return result;
      }
      if (!alive_) {
        incoming_.reset();
        return std::unexpected(std::string(kLost));
      }
      const auto deadline = incoming_->last_progress + read_timeout_;
      if (SteadyClock::now() >= deadline) {
        // Late answers to this read find no read waiting and are dropped;
        // an owner already sending pieces is drained so that it can finish.
        if (incoming_->incr) drain(incoming_->property);
        incoming_.reset();
        if (timed_out) *timed_out = true;
        return std::unexpected(fmt::format("clipboard owner did not answer for {} in time", target));
      }
      changed_.wait_until(lock, deadline);
    }
  }

  PasteboardResult<std::vector<std::string>> targets(bool* timed_out = nullptr) {
    auto data = read("TARGETS", kUnbounded, timed_out);
    if (!data) return std::unexpected(data.error());
    std::vector<Atom> atoms;
    for (std::size_t i = 0; i + 3 < data->size(); i += 4) {
      atoms.push_back(Atom{(*data)[i]} | Atom{(*data)[i + 1]} << 8 | Atom{(*data)[i + 2]} << 16 |
                      Atom{(*data)[i + 3]} << 24);
    }
    return run<std::vector<std::string>>([this, atoms] { return atom_names(atoms); });
  }

  // Owns `selection` (CLIPBOARD or PRIMARY) with `contents`.
  PasteboardResult<void> write(std::vector<common::TypedData> contents, bool primary = false) {
    auto shared = std::make_shared<std::vector<common::TypedData>>(std::move(contents));
    auto done = run<PasteboardResult<void>>([this, shared, primary] {
      return take_ownership(primary ? primary_ : clipboard_, *shared);
    });
    if (!done) return std::unexpected(done.error());
    return *done;
  }

 private:
  static constexpr std::string_view kLost = "clipboard connection lost";

  struct Owned {
    Atom target;
    std::shared_ptr<const Bytes> data;
  };
  // What we offer under one selection, since when.
  struct Ownership {
    bool owning = false;
    Time since = 0;
    std::vector<Owned> owned;
  };
  struct Outgoing {
    Window requestor;
    Atom property;
    Atom type;
    std::shared_ptr<const Bytes> data;
    std::size_t offset = 0;
    SteadyClock::time_point last_progress;
  };
  // An INCR transfer we no longer want: its pieces are deleted unread as
  // they arrive, so the owner gets to its last piece and is done with us.
  struct Drain {
    Atom property;
    SteadyClock::time_point last_progress;
  };
  struct Incoming {
    std::string target_name;
    std::size_t max_bytes = kUnbounded;
    bool started = false;
    bool incr = false;
    bool done = false;
    Atom target = None;
    Atom property = None;
    Bytes data;
    PasteboardResult<Bytes> result = std::unexpected(std::string());
    SteadyClock::time_point last_progress;
  };

  explicit ClipboardConnection(std::chrono::milliseconds read_timeout) : read_timeout_(read_timeout) {}

  PasteboardResult<void> start() {
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return std::unexpected(std::string(std::strerror(errno)));
    std::promise<PasteboardResult<void>> opened;
    auto ready = opened.get_future();
    try {
      thread_ = std::thread([this, &opened] {
        (void)pthread_setname_np(pthread_self(), kThreadName);
        auto set_up = connect();
        const bool ok = set_up.has_value();
        opened.set_value(std::move(set_up));
        if (ok) loop();
        std::lock_guard lock(mutex_);
        alive_ = false;
        changed_.notify_all();
      });
    } catch (const std::system_error& e) {
      return std::unexpected(std::string(e.what()));
    }
    return ready.get();
  }

  // ---- On the connection's thread only, from here on ------------------

  PasteboardResult<void> connect() {
    dpy_ = thread_display();
    if (!dpy_) return std::unexpected(std::string("cannot open the X display (is DISPLAY set?)"));
    int error_base = 0;
    if (!XFixesQueryExtension(dpy_, &xfixes_event_base_, &error_base)) {
      return std::unexpected(std::string("the X server lacks the XFIXES extension"));
    }
    // An I/O error (the server went away) must end this connection, not the process.
    XSetIOErrorExitHandler(dpy_, [](Display*, void* self) { static_cast<ClipboardConnection*>(self)->dead_ = true; },
                           this);
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    win_ = XCreateWindow(dpy_, DefaultRootWindow(dpy_), -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                         CWEventMask, &attributes);
    clipboard_ = XInternAtom(dpy_, "CLIPBOARD", False);
    primary_ = XA_PRIMARY;
    targets_ = XInternAtom(dpy_, "TARGETS", False);
    timestamp_ = XInternAtom(dpy_, "TIMESTAMP", False);
    incr_ = XInternAtom(dpy_, "INCR", False);
    time_probe_ = XInternAtom(dpy_, "JORVABEL_TIME", False);
    for (int i = 0; i < 4; ++i) properties_[i] = XInternAtom(dpy_, fmt::format("JORVABEL_SEL_{}", i).c_str(), False);
    XFixesSelectSelectionInput(dpy_, win_, clipboard_,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    const long max_request = XExtendedMaxRequestSize(dpy_) > 0 ? XExtendedMaxRequestSize(dpy_) : XMaxRequestSize(dpy_);
    chunk_ = static_cast<std::size_t>(std::min<long>(max_request * 4 - 1024, 256 * 1024));
    XFlush(dpy_);
    alive_ = true;
    return {};
  }

  void loop() {
    while (!stopping_ && !dead_) {
      if (XPending(dpy_) == 0) {
        pollfd fds[2] = {{ConnectionNumber(dpy_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
        ::poll(fds, 2, 200);
      }
      char drain[64];
      while (::read(wake_[0], drain, sizeof drain) > 0) {
      }
      std::deque<std::function<void()>> jobs;
      {
        std::lock_guard lock(mutex_);
        jobs.swap(jobs_);
      }
      for (auto& job : jobs) job();
      while (!dead_ && XPending(dpy_) > 0) {
        XEvent event;
        XNextEvent(dpy_, &event);
        handle(event);
      }
      expire_transfers();
      XFlush(dpy_);
    }
  }

  void wake() {
    char byte = 1;
    (void)!::write(wake_[1], &byte, 1);
  }

  // Runs `job` on the connection's thread and waits for its answer. A job
  // its caller gave up on is not run later: a failure answered is never
  // followed by the change it reported as not made.
  template <class T, class Job>
  PasteboardResult<T> run(Job job) {
    auto result = std::make_shared<std::optional<T>>();
    auto abandoned = std::make_shared<bool>(false);
    std::unique_lock lock(mutex_);
    if (!alive_) return std::unexpected(std::string(kLost));
    jobs_.push_back([this, job = std::move(job), result, abandoned] {
      {
        std::lock_guard inner(mutex_);
        if (*abandoned) return;
      }
      T value = job();
      std::lock_guard inner(mutex_);
      *result = std::move(value);
      changed_.notify_all();
    });
    wake();
    const auto deadline =
        SteadyClock::now() + std::max<std::chrono::milliseconds>(read_timeout_ * 2, kJobDeadline);
    changed_.wait_until(lock, deadline, [&] { return result->has_value() || !alive_; });
    if (result->has_value()) return std::move(**result);
    *abandoned = true;
    return std::unexpected(std::string(alive_ ? "clipboard thread did not answer in time" : kLost));
  }

  void handle(XEvent& event) {
    if (event.type == xfixes_event_base_ + XFixesSelectionNotify) {
      auto& e = reinterpret_cast<XFixesSelectionNotifyEvent&>(event);
      if (e.selection == clipboard_) ++change_count_;
      return;
    }
    switch (event.type) {
      case SelectionRequest: serve(event.xselectionrequest); break;
      case SelectionClear:
        // A clear older than our latest ownership belongs to an earlier one.
        if (Ownership* o = ownership(event.xselectionclear.selection); o && event.xselectionclear.time >= o->since) {
          *o = Ownership{};
        }
        break;
      case SelectionNotify: on_selection_notify(event.xselection); break;
      case PropertyNotify: on_property(event.xproperty); break;
      default: break;
    }
  }

  // ---- Reading ---------------------------------------------------------

  void start_read() {
    std::lock_guard lock(mutex_);
    if (!incoming_ || incoming_->started) return;
    incoming_->started = true;
    incoming_->target = XInternAtom(dpy_, incoming_->target_name.c_str(), False);
    // A property still being drained would mix the old owner's pieces in.
    Atom property = properties_[next_property_++ % 4];
    for (int tries = 0; tries < 4 && draining(property); ++tries) property = properties_[next_property_++ % 4];
    incoming_->property = property;
    XDeleteProperty(dpy_, win_, incoming_->property);
    XConvertSelection(dpy_, clipboard_, incoming_->target, incoming_->property, win_, CurrentTime);
    XFlush(dpy_);
  }

  void finish(PasteboardResult<Bytes> result) {
    incoming_->result = std::move(result);
    incoming_->done = true;
    changed_.notify_all();
  }

  // Called with mutex_ held.
  void drain(Atom property) {
    if (!draining(property)) draining_.push_back({property, SteadyClock::now()});
  }
  bool draining(Atom property) const {
    return std::any_of(draining_.begin(), draining_.end(), [&](const Drain& d) { return d.property == property; });
  }

  // A piece arrived on a drained property: delete it unread (which asks the
  // owner for the next); a piece of zero length was the last. Called with
  // mutex_ held; false when `property` is not being drained.
  bool drain_piece(Atom property) {
    auto it = std::find_if(draining_.begin(), draining_.end(), [&](const Drain& d) { return d.property == property; });
    if (it == draining_.end()) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, size = 0;
    unsigned char* data = nullptr;
    const bool read = XGetWindowProperty(dpy_, win_, property, 0, 0, False, AnyPropertyType, &type, &format, &count,
                                         &size, &data) == Success;
    if (data) XFree(data);
    if (!read || type == None) return true;  // deleted already; wait for the next piece
    XDeleteProperty(dpy_, win_, property);
    XFlush(dpy_);
    if (size == 0) {
      draining_.erase(it);
    } else {
      it->last_progress = SteadyClock::now();
    }
    return true;
  }

  struct Property {
    Atom type = None;
    int format = 0;
    Bytes data;
  };

  // The whole property, read in pieces; deleted afterwards when asked.
  // Stops early once more than `max_bytes` bytes are in.
  std::optional<Property> read_property(Window window, Atom property, bool remove, std::size_t max_bytes) {
    Property out;
    long offset = 0;
    unsigned long after = 0;
    do {
      unsigned char* data = nullptr;
      unsigned long count = 0;
      if (XGetWindowProperty(dpy_, window, property, offset, kPropertyReadUnits, False, AnyPropertyType, &out.type,
                             &out.format, &count, &after, &data) != Success) {
        return std::nullopt;
      }
      if (out.type == None) {
        if (data) XFree(data);
        return std::nullopt;
      }
      if (out.format == 32) {
        Bytes packed = pack_longs(data, count);
        out.data.insert(out.data.end(), packed.begin(), packed.end());
        offset += static_cast<long>(count);
      } else {
        const std::size_t size = count * static_cast<std::size_t>(out.format / 8);
        out.data.insert(out.data.end(), data, data + size);
        offset += static_cast<long>(size / 4);
      }
      XFree(data);
    } while (after > 0 && (max_bytes == kUnbounded || out.data.size() <= max_bytes));
    if (remove) XDeleteProperty(dpy_, window, property);
    return out;
  }

  void on_selection_notify(const XSelectionEvent& e) {
    std::lock_guard lock(mutex_);
    if (e.requestor != win_ || e.selection != clipboard_) return;
    const bool current = incoming_ && incoming_->started && !incoming_->done && !incoming_->incr &&
                         e.target == incoming_->target && (e.property == None || e.property == incoming_->property);
    if (!current) {
      abandoned_answer(e.property);
      return;
    }
    if (e.property == None) {
      finish(std::unexpected("no data of type " + incoming_->target_name));
      return;
    }
    auto property = read_property(win_, incoming_->property, true, incoming_->max_bytes);
    if (!property) {
      finish(std::unexpected("unreadable data of type " + incoming_->target_name));
      return;
    }
    if (property->type == incr_) {
      // Deleting the INCR property asked the owner for the first piece.
      incoming_->incr = true;
      incoming_->last_progress = SteadyClock::now();
      XFlush(dpy_);
      return;
    }
    if (incoming_->max_bytes != kUnbounded && property->data.size() > incoming_->max_bytes + 1) {
      property->data.resize(incoming_->max_bytes + 1);
    }
    finish(std::move(property->data));
  }

  // A late answer to a read that was given up: its data is deleted, and an
  // INCR answer is drained, so the owner does not wait on us for ever.
  // Called with mutex_ held.
  void abandoned_answer(Atom property) {
    if (property == None || std::find(std::begin(properties_), std::end(properties_), property) == std::end(properties_)) {
      return;
    }
    if (incoming_ && incoming_->started && property == incoming_->property) return;
    if (draining(property)) return;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, size = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy_, win_, property, 0, 0, False, AnyPropertyType, &type, &format, &count, &size, &data) !=
        Success) {
      return;
    }
    if (data) XFree(data);
    if (type == None) return;
    if (type == incr_) drain(property);
    XDeleteProperty(dpy_, win_, property);
    XFlush(dpy_);
  }

  void on_property(const XPropertyEvent& e) {
    if (e.state == PropertyDelete) {
      continue_transfer(e.window, e.atom);
      return;
    }
    std::lock_guard lock(mutex_);
    if (e.window == win_ && drain_piece(e.atom)) return;
    if (!incoming_ || !incoming_->incr || incoming_->done || e.window != win_ || e.atom != incoming_->property) return;
    auto piece = read_property(win_, incoming_->property, true, kUnbounded);
    XFlush(dpy_);
    if (!piece) {
      drain(incoming_->property);
      finish(std::unexpected("unreadable data of type " + incoming_->target_name));
      return;
    }
    if (piece->data.empty()) {
      finish(std::move(incoming_->data));
      return;
    }
    incoming_->data.insert(incoming_->data.end(), piece->data.begin(), piece->data.end());
    incoming_->last_progress = SteadyClock::now();
    if (incoming_->max_bytes != kUnbounded && incoming_->data.size() > incoming_->max_bytes) {
      // Enough to know it is too large. The owner's transfer is drained
      // rather than left hanging: it waits for every piece to be taken.
      incoming_->data.resize(incoming_->max_bytes + 1);
      drain(incoming_->property);
      finish(std::move(incoming_->data));
      return;
    }
    changed_.notify_all();
  }

  // ---- Owning ------------------------------------------------------------

  // A server time stamp: the time of a property change on our window.
  Time server_time() {
    XChangeProperty(dpy_, win_, time_probe_, XA_INTEGER, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    XIfEvent(
        dpy_, &event,
        [](Display*, XEvent* e, XPointer arg) -> Bool {
          auto* self = reinterpret_cast<ClipboardConnection*>(arg);
          return e->type == PropertyNotify && e->xproperty.window == self->win_ && e->xproperty.atom == self->time_probe_;
        },
        reinterpret_cast<XPointer>(this));
    return event.xproperty.time;
  }

  Ownership* ownership(Atom selection) {
    if (selection == clipboard_) return &clipboard_owned_;
    if (selection == primary_) return &primary_owned_;
    return nullptr;
  }

  PasteboardResult<void> take_ownership(Atom selection, const std::vector<common::TypedData>& contents) {
    std::vector<Owned> owned;
    for (const common::TypedData& content : contents) {
      if (content.type.empty()) continue;  // an X target needs a name
      owned.push_back({XInternAtom(dpy_, content.type.c_str(), False), std::make_shared<const Bytes>(content.data)});
    }
    const Time now = server_time();
    XSetSelectionOwner(dpy_, selection, win_, now);
    if (XGetSelectionOwner(dpy_, selection) != win_) {
      return std::unexpected(selection == clipboard_ ? std::string("could not take ownership of the clipboard")
                                                     : std::string("could not take ownership of the primary selection"));
    }
    *ownership(selection) = Ownership{true, now, std::move(owned)};
    return {};
  }

  void serve(const XSelectionRequestEvent& request) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = dpy_;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;
    const Atom property = request.property == None ? request.target : request.property;
    const Ownership* held = ownership(request.selection);
    const bool ours = held && held->owning && (request.time == CurrentTime || request.time >= held->since);
    XErrorTrap trap(dpy_);  // the requestor may be gone already
    if (ours && request.target == targets_) {
      std::vector<long> atoms = {static_cast<long>(targets_), static_cast<long>(timestamp_)};
      for (const Owned& o : held->owned) atoms.push_back(static_cast<long>(o.target));
      XChangeProperty(dpy_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
      reply.property = property;
    } else if (ours && request.target == timestamp_) {
      long time = static_cast<long>(held->since);
      XChangeProperty(dpy_, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&time), 1);
      reply.property = property;
    } else if (ours) {
      auto it = std::find_if(held->owned.begin(), held->owned.end(),
                             [&](const Owned& o) { return o.target == request.target; });
      if (it != held->owned.end()) {
        const Bytes& data = *it->data;
        if (data.size() > chunk_) {
          if (request.requestor != win_) XSelectInput(dpy_, request.requestor, PropertyChangeMask);
          long size = static_cast<long>(data.size());
          XChangeProperty(dpy_, request.requestor, property, incr_, 32, PropModeReplace,
                          reinterpret_cast<unsigned char*>(&size), 1);
          outgoing_.push_back({request.requestor, property, it->target, it->data, 0, SteadyClock::now()});
        } else {
          XChangeProperty(dpy_, request.requestor, property, it->target, 8, PropModeReplace, data.data(),
                          static_cast<int>(data.size()));
        }
        reply.property = property;
      }
    }
    XSendEvent(dpy_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    if (trap.failed()) {
      std::erase_if(outgoing_, [&](const Outgoing& o) { return o.requestor == request.requestor; });
    }
  }

  // The requestor took the last piece of an INCR transfer: send the next,
  // and after the last one a piece of zero length.
  void continue_transfer(Window window, Atom property) {
    auto it = std::find_if(outgoing_.begin(), outgoing_.end(),
                           [&](const Outgoing& o) { return o.requestor == window && o.property == property; });
    if (it == outgoing_.end()) return;
    const std::size_t piece = std::min(chunk_, it->data->size() - it->offset);
    XErrorTrap trap(dpy_);
    XChangeProperty(dpy_, window, property, it->type, 8, PropModeReplace, it->data->data() + it->offset,
                    static_cast<int>(piece));
    it->offset += piece;
    it->last_progress = SteadyClock::now();
    const bool finished = piece == 0;
    if (trap.failed() || finished) {
      outgoing_.erase(it);
      const bool more = std::any_of(outgoing_.begin(), outgoing_.end(), [&](const Outgoing& o) { return o.requestor == window; });
      if (window != win_ && !more) XSelectInput(dpy_, window, NoEventMask);
    }
  }

  void expire_transfers() {
    const auto now = SteadyClock::now();
    std::erase_if(outgoing_, [&](const Outgoing& o) { return now - o.last_progress > kTransferTimeout; });
    std::lock_guard lock(mutex_);
    std::erase_if(draining_, [&](const Drain& d) { return now - d.last_progress > kTransferTimeout; });
  }

  std::vector<std::string> atom_names(const std::vector<Atom>& atoms) {
    std::vector<std::string> names;
    XErrorTrap trap(dpy_);
    for (Atom atom : atoms) {
      if (atom == None) continue;
      auto known = names_.find(atom);
      if (known == names_.end()) {
        char* name = XGetAtomName(dpy_, atom);
        if (!name) continue;
        known = names_.emplace(atom, name).first;
        XFree(name);
      }
      names.push_back(known->second);
    }
    return names;
  }

  const std::chrono::milliseconds read_timeout_;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> dead_{false};
  std::atomic<std::uint64_t> change_count_{0};

  // Guarded by mutex_: the job queue, the read in progress, alive_.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> jobs_;
  std::optional<Incoming> incoming_;
  std::vector<Drain> draining_;
  std::atomic<bool> alive_{false};
  std::mutex read_mutex_;  // one read at a time

  // The connection's thread only.
  Display* dpy_ = nullptr;
  Window win_ = None;
  int xfixes_event_base_ = 0;
  Atom clipboard_ = None, primary_ = None, targets_ = None, timestamp_ = None, incr_ = None, time_probe_ = None;
  Atom properties_[4] = {None, None, None, None};
  unsigned next_property_ = 0;
  std::size_t chunk_ = 64 * 1024;
  Ownership clipboard_owned_;
  Ownership primary_owned_;
  std::vector<Outgoing> outgoing_;
  std::map<Atom, std::string> names_;
};

namespace {

class X11Context : public common::TypedPasteboardContext {
 public:
  explicit X11Context(std::shared_ptr<ClipboardConnection> connection) : connection_(std::move(connection)) {}

  PasteboardResult<std::uint64_t> change_count() override {
    if (!connection_->alive()) return std::unexpected(std::string("clipboard connection lost"));
    return connection_->change_count();
  }

  // The offered types, asked once per change: later reads of a type that
  // is not offered fail at once instead of asking the owner. An owner that
  // let one request time out is not asked again until the next change, so a
  // hung application costs a capture one time-out, not one per type.
  PasteboardResult<std::vector<std::string>> types() override {
    const std::uint64_t count = connection_->change_count();
    {
      std::lock_guard lock(mutex_);
      if (silent_count_ == count) return std::unexpected(std::string(kSilent));
      if (cached_ && cached_count_ == count) return *cached_;
    }
    bool timed_out = false;
    auto types = connection_->targets(&timed_out);
    std::lock_guard lock(mutex_);
    if (types) {
      cached_ = *types;
      cached_count_ = count;
    } else if (timed_out) {
      silent_count_ = count;
    }
    return types;
  }

  PasteboardResult<Bytes> read_raw(std::string_view type, std::size_t max_bytes) override {
    const std::uint64_t count = connection_->change_count();
    auto offered = types();
    if (offered && std::find(offered->begin(), offered->end(), type) == offered->end()) {
      return std::unexpected("no data of type " + std::string(type));
    }
    {
      std::lock_guard lock(mutex_);
      if (silent_count_ == count) return std::unexpected(std::string(kSilent));
    }
    bool timed_out = false;
    auto data = connection_->read(std::string(type), max_bytes, &timed_out);
    if (timed_out) {
      std::lock_guard lock(mutex_);
      silent_count_ = count;
    }
    return data;
  }

  PasteboardResult<void> write(const std::vector<PasteboardContent>& contents) override {
    return connection_->write(common::typed_contents(contents));
  }

  PasteboardResult<void> write_primary(const std::vector<PasteboardContent>& contents) override {
    return connection_->write(common::typed_contents(contents), true);
  }

 private:
  static constexpr std::string_view kSilent = "clipboard owner does not answer";

  std::shared_ptr<ClipboardConnection> connection_;
  std::mutex mutex_;
  std::optional<std::vector<std::string>> cached_;
  std::uint64_t cached_count_ = 0;
  std::optional<std::uint64_t> silent_count_;
};

}  // namespace

X11Pasteboard::X11Pasteboard(std::chrono::milliseconds read_timeout) : read_timeout_(read_timeout) {}

X11Pasteboard::~X11Pasteboard() = default;

PasteboardResult<std::shared_ptr<PasteboardContext>> X11Pasteboard::open() {
  std::lock_guard lock(mutex_);
  if (!connection_ || !connection_->alive()) {
    auto opened = ClipboardConnection::open(read_timeout_);
    if (!opened) return std::unexpected(opened.error());
    connection_ = std::move(*opened);
  }
  return std::shared_ptr<PasteboardContext>(std::make_shared<X11Context>(connection_));
}

}  // namespace jorvabel::platform::linux_desktop
