#include "DesktopWatcher.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <future>
#include <memory>

namespace tarvik {

namespace {

using atspi::Accessible;

// Bounds of a search through another program's controls.
constexpr int kMaxDepth = 16;
constexpr int kMaxNodes = 4000;
// The events of a window opening come in bursts: its buttons are looked up
// once they calm down.
constexpr guint kLookUpDelayMs = 30;
// How often the places of the cached buttons are read again (a window moved).
constexpr guint kTickMs = 1000;
constexpr auto kLookUpWait = std::chrono::seconds(5);
// How long after its page was replaced a program's added objects have its
// buttons looked up again: a page loads within this, and a browser showing
// other pages meanwhile is not searched on every change.
constexpr auto kFollowReplacedFor = std::chrono::seconds(10);
constexpr auto kLostRetryFirst = std::chrono::milliseconds(50);
constexpr auto kLostRetryLast = std::chrono::seconds(2);

// The letter of a key binding as GTK ("<Alt>o") and Qt ("Alt+O") give it.
unsigned long MnemonicOf(AtspiAccessible* button)
{
    AtspiAction* action = atspi_accessible_get_action_iface(button);
    if (!action)
        return 0;
    gchar* binding = atspi_action_get_key_binding(action, 0, nullptr);
    g_object_unref(action);
    std::string text = binding ? binding : "";
    g_free(binding);
    text = text.substr(0, text.find(';'));
    const std::size_t modifier = text.find_last_of(">+");
    if (modifier == std::string::npos || text.size() != modifier + 2 || text.find("Alt") == std::string::npos)
        return 0;
    const auto letter = static_cast<unsigned char>(text.back());
    return std::isalnum(letter) ? static_cast<unsigned long>(std::tolower(letter)) : 0;
}

Accessible Ref(AtspiAccessible* object)
{
    return Accessible(static_cast<AtspiAccessible*>(g_object_ref(object)));
}

std::vector<std::string> Steps(const std::string& path)
{
    std::vector<std::string> steps;
    for (std::size_t from = 0; from <= path.size();) {
        const std::size_t slash = std::min(path.find('/', from), path.size());
        steps.push_back(path.substr(from, slash - from));
        from = slash + 1;
    }
    return steps;
}

// The amount box where it sat relative to the button when both were bound:
// the same steps down from the same ancestor, wherever that ancestor moved.
Accessible BoxBesideButton(const Binding& binding, AtspiAccessible* button)
{
    if (binding.button.path.empty())
        return nullptr;
    const std::vector<std::string> buttonSteps = Steps(binding.button.path);
    const std::vector<std::string> boxSteps = Steps(binding.amount.path);
    std::size_t common = 0;
    while (common < buttonSteps.size() && common < boxSteps.size() && buttonSteps[common] == boxSteps[common])
        ++common;
    if (common == boxSteps.size())
        return nullptr;
    Accessible ancestor = Ref(button);
    for (std::size_t up = common; up < buttonSteps.size() && ancestor; ++up)
        ancestor = Accessible(atspi_accessible_get_parent(ancestor.get(), nullptr));
    std::string rest;
    for (std::size_t i = common; i < boxSteps.size(); ++i)
        rest += (rest.empty() ? "" : "/") + boxSteps[i];
    Accessible box = atspi::FollowPath(ancestor.get(), rest);
    return box && atspi::RoleName(box.get()) == binding.amount.role ? std::move(box) : nullptr;
}

// Whether the desktop's accessibility switch is on, as the accessibility
// bus's launcher keeps it: web browsers show their pages' controls on the
// bus only then (or when started with GNOME_ACCESSIBILITY=1).
bool AccessibilitySwitchedOn()
{
    GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!session)
        return false;
    GVariant* reply = g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties",
                                                  "Get", g_variant_new("(ss)", "org.a11y.Status", "IsEnabled"),
                                                  G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    g_object_unref(session);
    if (!reply)
        return false;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    const bool on = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
    g_variant_unref(value);
    g_variant_unref(reply);
    return on;
}

bool Gone(pid_t pid)
{
    return kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

struct DesktopWatcher::Search {
    const std::vector<Binding>& bindings;
    pid_t pid;
    AtspiAccessible* application;
    AtspiAccessible* window;
    std::string programName;
    std::string windowName;
    int nodes = 0;
    CachedProgram found;
    std::vector<std::pair<std::string, Accessible>> objects;
    // Bindings (by number) whose button showed up only away from where it was bound.
    struct Moved {
        Accessible button;
        Accessible window;
    };
    std::map<std::int32_t, Moved> moved;
};

DesktopWatcher::DesktopWatcher(ButtonCache& cache, EventJournal& journal) : m_cache(cache), m_journal(journal) {}

DesktopWatcher::~DesktopWatcher()
{
    for (const guint source : {m_dueTimer, m_lostTimer, m_tick})
        if (source)
            g_source_remove(source);
    if (m_listener)
        g_object_unref(m_listener);
}

bool DesktopWatcher::open(std::string& error)
{
    if (atspi_init() < 0) {
        error = "the accessibility bus cannot be reached";
        return false;
    }
    Accessible desktop(atspi_get_desktop(0));
    if (!desktop) {
        error = "the accessibility bus lists no desktop";
        return false;
    }
    // The programs announce only what someone listens for: the journal reads
    // the text and focus changes and the replaced controls on a connection of
    // its own, this listener asks for them and hears of windows opening and
    // of web pages loaded.
    m_listener = atspi_event_listener_new(&DesktopWatcher::OnWindowEvent, this, nullptr);
    for (const char* event : {"window:create", "window:activate", "document:load-complete", "document:reload",
                              "object:text-changed", "object:state-changed:focused", "object:state-changed:defunct",
                              "object:children-changed"})
        atspi_event_listener_register(m_listener, event, nullptr);
    m_tick = g_timeout_add(kTickMs, &DesktopWatcher::OnTick, this);
    if (!AccessibilitySwitchedOn())
        std::fprintf(stderr, "tarvik-monitor: the desktop's accessibility switch (org.a11y.Status IsEnabled) is not on: "
                             "web browsers started without GNOME_ACCESSIBILITY=1 show no page controls to watch\n");
    return true;
}

void DesktopWatcher::OnWindowEvent(AtspiEvent* event, void* self)
{
    auto* watcher = static_cast<DesktopWatcher*>(self);
    // A web page loaded or its objects gone defunct: the page was replaced,
    // and its successor's objects come with children added.
    const bool replaced = event->type && (g_str_has_prefix(event->type, "document:") ||
                                          (g_str_equal(event->type, "object:state-changed:defunct") && event->detail1));
    const bool grown = event->type && g_str_has_prefix(event->type, "object:children-changed") && !watcher->m_lost.empty();
    if (event->source && event->type && (g_str_has_prefix(event->type, "window:") || replaced || grown)) {
        const auto pid = static_cast<pid_t>(atspi_accessible_get_process_id(event->source, nullptr));
        const auto lost = watcher->m_lost.find(pid);
        const auto shown = watcher->m_buttons.find(pid);
        if (replaced && shown != watcher->m_buttons.end() && !shown->second.empty())
            watcher->m_lost[pid] = Clock::now();
        if (pid > 0 && (!grown || (lost != watcher->m_lost.end() && Clock::now() < lost->second + kFollowReplacedFor)))
            watcher->lookUpSoon(pid);
    }
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

gboolean DesktopWatcher::OnTick(gpointer self)
{
    static_cast<DesktopWatcher*>(self)->followMoves();
    return G_SOURCE_CONTINUE;
}

void DesktopWatcher::setBindings(std::vector<Binding> bindings)
{
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(m_bindingsMutex);
        m_bindings = std::move(bindings);
        generation = ++m_generation;
    }
    m_cache.reset(generation);
    m_journal.keepTexts({});
    g_main_context_invoke(nullptr, [](gpointer self) -> gboolean {
        static_cast<DesktopWatcher*>(self)->lookUpAll();
        return G_SOURCE_REMOVE;
    }, this);
}

std::pair<std::vector<Binding>, std::uint64_t> DesktopWatcher::bindings()
{
    std::lock_guard lock(m_bindingsMutex);
    return {m_bindings, m_generation};
}

void DesktopWatcher::lookUpSoon(pid_t pid)
{
    m_due.insert(pid);
    if (m_dueTimer)
        return;
    m_dueTimer = g_timeout_add(kLookUpDelayMs, [](gpointer self) -> gboolean {
        auto* watcher = static_cast<DesktopWatcher*>(self);
        watcher->m_dueTimer = 0;
        watcher->lookUpDue();
        return G_SOURCE_REMOVE;
    }, this);
}

void DesktopWatcher::lookUpDue()
{
    const std::set<pid_t> due = std::move(m_due);
    m_due.clear();
    for (const pid_t pid : due)
        lookUp(pid);
}

// Each lost program again, sooner after its page was replaced, then less
// and less often until it is given up.
void DesktopWatcher::lookUpLostLater(Clock::duration since)
{
    if (m_lostTimer)
        return;
    const auto delay = std::clamp<Clock::duration>(since / 2, kLostRetryFirst, kLostRetryLast);
    m_lostTimer = g_timeout_add(static_cast<guint>(std::chrono::duration_cast<std::chrono::milliseconds>(delay).count()),
                                [](gpointer self) -> gboolean {
                                    auto* watcher = static_cast<DesktopWatcher*>(self);
                                    watcher->m_lostTimer = 0;
                                    for (const auto& [pid, since] : watcher->m_lost)
                                        if (Clock::now() < since + kFollowReplacedFor)
                                            watcher->lookUpSoon(pid);
                                    return G_SOURCE_REMOVE;
                                },
                                this);
}

void DesktopWatcher::lookUpAndWait(pid_t pid)
{
    struct Job {
        DesktopWatcher* self;
        pid_t pid;
        std::promise<void> done;
    };
    auto job = std::make_shared<Job>(Job{this, pid, {}});
    std::future<void> done = job->done.get_future();
    g_main_context_invoke_full(nullptr, G_PRIORITY_HIGH, [](gpointer data) -> gboolean {
        Job& job = **static_cast<std::shared_ptr<Job>*>(data);
        job.self->lookUp(job.pid);
        job.done.set_value();
        return G_SOURCE_REMOVE;
    }, new std::shared_ptr<Job>(job), [](gpointer data) { delete static_cast<std::shared_ptr<Job>*>(data); });
    done.wait_for(kLookUpWait);
}

void DesktopWatcher::lookUpAll()
{
    if (bindings().first.empty())
        return;
    Accessible desktop(atspi_get_desktop(0));
    const int count = atspi::ChildCount(desktop.get());
    for (int i = 0; i < count; ++i) {
        Accessible application = atspi::ChildAt(desktop.get(), i);
        const guint pid = application ? atspi_accessible_get_process_id(application.get(), nullptr) : 0;
        if (pid > 0 && static_cast<pid_t>(pid) != getppid())
            lookUp(static_cast<pid_t>(pid));
    }
}

// Finds the program's bound buttons and their amount boxes; a program without
// any is remembered as such, so that a click into it does not look again at once.
void DesktopWatcher::lookUp(pid_t pid)
{
    m_due.erase(pid);
    const auto [bindings, generation] = this->bindings();
    Accessible application = bindings.empty() ? nullptr : atspi::ApplicationOf(pid);
    Search search{bindings, pid, application.get(), nullptr, {}, {}, 0, {}, {}, {}};
    search.found.seen = Clock::now();
    if (application) {
        const AtspiObject* remote = ATSPI_OBJECT(application.get());
        search.found.busName = remote->app && remote->app->bus_name ? remote->app->bus_name : "";
        search.programName = atspi::Name(application.get());
        const int windows = findWhereBound(search) ? 0 : atspi::ChildCount(application.get());
        for (int i = 0; i < windows; ++i) {
            Accessible window = atspi::ChildAt(application.get(), i);
            if (!window)
                continue;
            search.window = window.get();
            search.windowName = atspi::Name(window.get());
            visit(window.get(), search, "", 0);
        }
        addMoved(search);
    }
    // Found again, and no page replaced since the search began: settled.
    if (!search.objects.empty() && !m_journal.replacedSince(search.found.busName, search.found.seen))
        m_lost.erase(pid);
    else if (const auto lost = m_lost.find(pid); lost != m_lost.end() && Clock::now() < lost->second + kFollowReplacedFor)
        lookUpLostLater(Clock::now() - lost->second);
    m_buttons[pid] = std::move(search.objects);
    m_cache.put(pid, std::move(search.found), generation);
}

// Looks for the program's bound buttons only where they were bound, which is
// quick where a search through all its windows is long (a browser's bars and
// tabs); true when all were found there. A reloaded page's controls come
// again at the same places.
bool DesktopWatcher::findWhereBound(Search& search)
{
    const auto placed = [&](const Binding& binding) {
        return !binding.button.path.empty() && binding.button.program == search.programName;
    };
    const auto elsewhere = [&](const Binding& binding) { return !binding.button.path.empty() && !placed(binding); };
    if (search.bindings.empty() || !std::all_of(search.bindings.begin(), search.bindings.end(), [&](const Binding& b) {
            return placed(b) || elsewhere(b);
        }))
        return false;
    const int windows = atspi::ChildCount(search.application);
    for (int i = 0; i < windows; ++i) {
        Accessible window = atspi::ChildAt(search.application, i);
        if (!window)
            continue;
        search.window = window.get();
        search.windowName = atspi::Name(window.get());
        for (const Binding& binding : search.bindings) {
            Accessible button = placed(binding) ? atspi::FollowPath(window.get(), binding.button.path) : nullptr;
            if (button && atspi::IsPushButton(button.get()))
                match(button.get(), search, binding.button.path);
        }
    }
    addMoved(search);
    const auto wanted = std::count_if(search.bindings.begin(), search.bindings.end(), placed);
    if (wanted > 0 && static_cast<std::size_t>(wanted) == search.found.buttons.size())
        return true;
    search.found.buttons.clear();
    search.objects.clear();
    search.moved.clear();
    return false;
}

void DesktopWatcher::visit(AtspiAccessible* node, Search& search, const std::string& path, int depth)
{
    if (depth > kMaxDepth || ++search.nodes > kMaxNodes)
        return;
    if (atspi::IsPushButton(node))
        match(node, search, path);
    const int children = atspi::ChildCount(node);
    for (int i = 0; i < children; ++i) {
        Accessible child = atspi::ChildAt(node, i);
        if (child)
            visit(child.get(), search, path + (path.empty() ? "" : "/") + std::to_string(i), depth + 1);
    }
}

void DesktopWatcher::match(AtspiAccessible* button, Search& search, const std::string& path)
{
    const std::string caption = atspi::Name(button);
    const int index = atspi::IndexInParent(button);
    const std::string role = atspi::RoleName(button);
    for (const Binding& binding : search.bindings) {
        if (binding.caption != caption || static_cast<int>(binding.buttonId) != index + 1)
            continue;
        const Locator& bound = binding.button;
        if (bound.path.empty() || (bound.program == search.programName && bound.window == search.windowName &&
                                   bound.path == path && bound.role == role)) {
            if (add(button, binding, search, search.window))
                return;
            continue;
        }
        // A browser titles its window after the page and puts the page below
        // its own tabs and toolbars, which come and go: on a web page, a
        // button of the bound program with the bound caption and role stands
        // in for one that is no longer where it was bound.
        if (bound.program == search.programName && bound.role == role && !search.moved.contains(binding.number) &&
            atspi::InWebPage(button))
            search.moved.emplace(binding.number, Search::Moved{Ref(button), Ref(search.window)});
    }
}

// The bindings found only away from where they were bound.
void DesktopWatcher::addMoved(Search& search)
{
    for (const auto& [number, moved] : search.moved) {
        const auto found = std::find_if(search.found.buttons.begin(), search.found.buttons.end(),
                                        [number](const CachedButton& button) { return button.bindingNumber == number; });
        const auto binding = std::find_if(search.bindings.begin(), search.bindings.end(),
                                          [number](const Binding& b) { return b.number == number; });
        if (found == search.found.buttons.end() && binding != search.bindings.end())
            add(moved.button.get(), *binding, search, moved.window.get());
    }
}

bool DesktopWatcher::add(AtspiAccessible* button, const Binding& binding, Search& search, AtspiAccessible* window)
{
    const std::optional<atspi::Rect> extents = atspi::ScreenExtents(button);
    if (!extents)
        return false;
    CachedButton cached{binding.number, atspi::ObjectKey(button), *extents, boxFor(binding, button, search, window),
                        MnemonicOf(button)};
    if (atspi::HasState(button, ATSPI_STATE_FOCUSED))
        m_journal.readFocus(search.found.busName, cached.key, Clock::now());
    search.objects.emplace_back(cached.key, Ref(button));
    search.found.buttons.push_back(std::move(cached));
    return true;
}

// The bound amount box, found by its locator when it has one (where it was
// bound, else where it sat beside the button then), else among the button's
// siblings by its identifier; its text is kept from now on.
std::string DesktopWatcher::boxFor(const Binding& binding, AtspiAccessible* button, const Search& search,
                                   AtspiAccessible* window)
{
    Accessible box;
    if (!binding.amount.path.empty()) {
        Accessible titled;
        if (binding.amount.window != atspi::Name(window))
            titled = atspi::WindowTitled(search.application, binding.amount.window);
        box = atspi::FollowPath(titled ? titled.get() : window, binding.amount.path);
        if (!box || atspi::RoleName(box.get()) != binding.amount.role)
            box = BoxBesideButton(binding, button);
    } else {
        Accessible parent(atspi_accessible_get_parent(button, nullptr));
        box = atspi::ChildAt(parent.get(), static_cast<int>(binding.amountId) - 1);
    }
    if (!box)
        return {};
    const std::string key = atspi::ObjectKey(box.get());
    return !key.empty() && m_journal.follow(key) ? key : std::string();
}

// Reads again where the cached buttons are, and forgets programs that ended.
void DesktopWatcher::followMoves()
{
    for (auto program = m_buttons.begin(); program != m_buttons.end();) {
        if (Gone(program->first)) {
            m_cache.forget(program->first);
            m_lost.erase(program->first);
            program = m_buttons.erase(program);
            continue;
        }
        for (const auto& [key, object] : program->second)
            if (const std::optional<atspi::Rect> extents = atspi::ScreenExtents(object.get()))
                m_cache.moved(program->first, key, *extents);
        ++program;
    }
}

PickAnswer DesktopWatcher::pick(const PickRequest& request)
{
    PickAnswer answer;
    answer.serial = request.serial;
    answer.control = controlAt(request.x, request.y, answer.reason);
    return answer;
}

std::optional<Control> DesktopWatcher::controlAt(int x, int y, std::string& reason)
{
    const auto target = m_windows.windowAt(x, y);
    if (!target) {
        reason = "no program window lies at that point";
        return std::nullopt;
    }
    if (target->pid == getppid()) {
        reason = "the point lies on this program's own window";
        return std::nullopt;
    }
    Accessible application = atspi::ApplicationOf(target->pid);
    if (!application) {
        reason = "the program there is not visible on the accessibility bus";
        return std::nullopt;
    }
    Accessible node = atspi::InnermostAt(application.get(), x, y);
    const std::optional<Locator> locator = node ? atspi::LocatorOf(node.get()) : std::nullopt;
    if (!locator) {
        reason = "the program shows no control at that point";
        return std::nullopt;
    }
    // The program is being bound, or its buttons are about to be pressed:
    // looked up at once when they never were, else again soon.
    if (m_cache.find(target->pid))
        lookUpSoon(target->pid);
    else
        lookUp(target->pid);
    const int index = atspi::IndexInParent(node.get());
    return Control{static_cast<std::uint32_t>(index + 1), atspi::ShownText(node.get()), *locator};
}

} // namespace tarvik
