/*
 * Keeps a simulated desktop of applications, windows and child elements as nodes keyed by token,
 * and answers the accessibility calls from it. A typical call is admitted first (refusal, unknown
 * or destroyed element, the application's latency), then dispatched by the node's kind, and
 * recorded with its result at the end. Scripted user actions and attribute writes share a set of
 * effect helpers, which change the state and post notifications to attached observers for a later
 * loop turn. Latency is never waited for, only added to a clock offset. Observers and posted work
 * hold a weak pointer to the desktop, so they may outlive it.
 */
#include "platform/sim/SimDesktop.hpp"

#include "platform/AXNames.hpp"
#include "platform/ResizeAbility.hpp"

#include <algorithm>
#include <cmath>

namespace quillmar {

namespace {

// What an application's calls may take before the messaging timeout is first set.
constexpr Duration defaultMessagingTimeout = std::chrono::seconds(6);

// The timeout arrives as a float count of seconds; the explicit cast drops any fraction finer than
// Duration's tick.
Duration seconds(float value) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(static_cast<double>(value)));
}

} // namespace

// The desktop's view of one observer; the registrations live in the desktop so deliveries can be
// checked at the moment they arrive.
class SimDesktop::Observer final : public AXObserver {
public:
    // The weak pointer expires with the desktop. After that the calls below answer an error or do
    // nothing instead of reaching into a destroyed object.
    Observer(std::weak_ptr<SimDesktop*> desktop, std::uint64_t id) : desktop_(std::move(desktop)), id_(id) {}

    // Erasing the state drops its registrations too, and a notification already posted for this id
    // then finds no observer and is not delivered.
    ~Observer() override {
        if (auto desktop = desktop_.lock())
            (*desktop)->observers_.erase(id_);
    }

    AXError addNotification(AXElement element, std::string_view notification) override {
        auto desktop = desktop_.lock();
        if (!desktop)
            return AXError::invalidUIElementObserver;
        return (*desktop)->addRegistration(id_, element, notification);
    }

    AXError removeNotification(AXElement element, std::string_view notification) override {
        auto desktop = desktop_.lock();
        if (!desktop)
            return AXError::invalidUIElementObserver;
        return (*desktop)->removeRegistration(id_, element, notification);
    }

    void attach() override { setAttached(true); }
    void detach() override { setAttached(false); }

private:
    // Sets a flag rather than counting, so one detach undoes any number of attaches, though each
    // call is recorded.
    void setAttached(bool attached) {
        auto desktop = desktop_.lock();
        if (!desktop)
            return;
        // The first dereference reaches the stored pointer, the second the desktop itself.
        SimDesktop& sim = **desktop;
        auto found = sim.observers_.find(id_);
        if (found == sim.observers_.end())
            return;
        found->second.attached = attached;
        sim.record(attached ? SimCallKind::attach : SimCallKind::detach, {}, {}, {}, AXError::success);
    }

    std::weak_ptr<SimDesktop*> desktop_;
    std::uint64_t id_;
};

// self_ holds a shared cell with the desktop's address, not ownership of the desktop. The cell
// goes when the desktop does, which is how weak pointers made from it learn that the desktop is
// gone.
SimDesktop::SimDesktop(Loop& loop) : loop_(loop), self_(std::make_shared<SimDesktop*>(this)) {
    systemWide_ = newElement({Kind::systemWide});
}

SimDesktop::~SimDesktop() = default;

// ---- Building the world ----

AXElement SimDesktop::newElement(Node node) {
    // Tokens count upward and closing an object only marks its node, so an old handle keeps
    // finding its own destroyed node and never a newer object's.
    AXElement element(nextToken_++);
    nodes_.emplace(element.token(), std::move(node));
    return element;
}

SimDesktop::Node* SimDesktop::node(AXElement element) {
    auto found = nodes_.find(element.token());
    return found == nodes_.end() ? nullptr : &found->second;
}

const SimDesktop::Node* SimDesktop::node(AXElement element) const {
    auto found = nodes_.find(element.token());
    return found == nodes_.end() ? nullptr : &found->second;
}

SimDesktop::App* SimDesktop::appOf(std::int32_t pid) {
    auto found = apps_.find(pid);
    return found == apps_.end() ? nullptr : &found->second;
}

// Adding a pid that is already there replaces only its description. The element, the focused and
// main windows and the place in the application order stay, so handles and registrations made
// earlier still hold.
AXElement SimDesktop::addApplication(SimApplication application) {
    // Read before the moves below, which leave `application` without its contents.
    const std::int32_t pid = application.pid;
    if (App* existing = appOf(pid)) {
        existing->spec = std::move(application);
        return existing->element;
    }
    Node node{Kind::application, pid};
    AXElement element = newElement(node);
    apps_.emplace(pid, App{std::move(application), element, {}, {}});
    appOrder_.push_back(pid);
    return element;
}

// An unknown pid gets a bare application, so a test can configure one just by asking for it. After
// terminate() the same call brings the pid back under a new element.
SimApplication& SimDesktop::app(std::int32_t pid) {
    if (App* app = appOf(pid))
        return app->spec;
    addApplication(SimApplication{pid});
    return appOf(pid)->spec;
}

// The new window goes to the front of the stacking order but becomes neither focused nor main;
// userFocus does that.
AXElement SimDesktop::openWindow(std::int32_t pid, SimWindow window) {
    // Called for its side effect: it creates the application if needed, so appOf below cannot
    // return null.
    this->app(pid);
    App& app = *appOf(pid);
    Node node{Kind::window, pid};
    node.parent = app.element;
    AXElement element = newElement(node);
    // A window is its own window, which can only be set once its token exists. addChild copies
    // this link downward, so a child at any depth knows its window without climbing.
    nodes_[element.token()].window = element;
    windows_.emplace(element.token(), std::move(window));
    zOrder_.insert(zOrder_.begin(), element);
    // Registrations for this notification are matched on the application's element, since nobody
    // could have registered on the new window yet; the window travels as the sender.
    notify(app.element, AXName::windowCreated, element);
    return element;
}

// Throws for an element that never was a window. A closed window keeps its state, so it can still
// be inspected here.
SimWindow& SimDesktop::window(AXElement window) {
    return windows_.at(window.token());
}

// Returns an empty element when the parent is unknown or is neither a window nor a child.
AXElement SimDesktop::addChild(AXElement parent, SimChild child) {
    Node* parentNode = node(parent);
    if (!parentNode || (parentNode->kind != Kind::window && parentNode->kind != Kind::child))
        return {};
    Node node{Kind::child, parentNode->pid};
    node.parent = parent;
    node.window = parentNode->window;
    node.child = std::move(child);
    AXElement element = newElement(std::move(node));
    // Looked up afresh because newElement has just inserted into nodes_; parentNode is not used
    // past that insertion.
    this->node(parent)->children.push_back(element);
    return element;
}

// Each call with a pid makes a new desktop element, and the former one stays in nodes_ as a live
// node. The pid need not belong to a known application; without one the element answers with no
// latency.
void SimDesktop::setDesktopOwner(std::optional<std::int32_t> pid) {
    if (!pid) {
        desktop_ = {};
        return;
    }
    desktop_ = newElement({Kind::desktop, *pid});
}

void SimDesktop::setTrusted(bool trusted) {
    trusted_ = trusted;
}

void SimDesktop::setCurrentProcessIdentifier(std::int32_t pid) {
    ownPid_ = pid;
}

// Front-most first, and a copy, so callers may close or raise windows while they walk it.
std::vector<AXElement> SimDesktop::zOrder() const {
    return zOrder_;
}

// Empty both for an unknown application and for one without a focused window. Unlike app(), asking
// adds nothing.
AXElement SimDesktop::focusedWindow(std::int32_t pid) const {
    auto found = apps_.find(pid);
    return found == apps_.end() ? AXElement{} : found->second.focused;
}

// An unknown element counts as closed, so effects that begin with this check return early for it.
// A live element of another kind passes the check, and the windows_.at that follows would throw,
// so those effects must be given windows.
bool SimDesktop::isClosed(AXElement window) const {
    const Node* found = node(window);
    return !found || found->destroyed;
}

// Still names the owner after a window has closed; 0 means the element is unknown.
std::int32_t SimDesktop::windowOwner(AXElement element) const {
    const Node* found = node(element);
    return found ? found->pid : 0;
}

// ---- Scripted user actions ----

void SimDesktop::userMove(AXElement window, Point origin) {
    // Moves at once, without the window's applyDelay, and `false` keeps snapBack from undoing what
    // the user did.
    applyPosition(window, origin, false);
}

// Takes the size as given: the limits, the step and the refused size apply only to sizes written
// through accessibility.
void SimDesktop::userResize(AXElement window, Size size) {
    if (isClosed(window))
        return;
    SimWindow& state = windows_.at(window.token());
    if (state.frame.size == size)
        return;
    state.frame.size = size;
    notify(window, AXName::resized);
}

// A second close returns early, so this posts the notification once. The node and the window state
// remain, which makes later calls on the handle answer invalidUIElement rather than
// illegalArgument.
void SimDesktop::userClose(AXElement window) {
    Node* found = node(window);
    if (!found || found->destroyed || found->kind != Kind::window)
        return;
    notify(window, AXName::elementDestroyed);
    found->destroyed = true;
    for (AXElement child : found->children)
        node(child)->destroyed = true;
    std::erase(zOrder_, window);
    // No other window takes over as focused or main, and clearing them posts nothing.
    if (App* app = appOf(found->pid)) {
        if (app->focused == window)
            app->focused = {};
        if (app->main == window)
            app->main = {};
    }
}

void SimDesktop::userMinimize(AXElement window, bool minimized) {
    setMinimized(window, minimized);
}

void SimDesktop::userRetitle(AXElement window, std::string title) {
    if (isClosed(window))
        return;
    windows_.at(window.token()).title = std::move(title);
    // Posted even when the title is the same as before, unlike a resize to the current size.
    notify(window, AXName::titleChanged);
}

// Moves everything a click would: frontmost application, stacking order, focused window and main
// window. It does not restore a minimized window or switch the space; a caller that needs that
// does it first.
void SimDesktop::userFocus(AXElement window) {
    const Node* found = node(window);
    if (!found || found->destroyed || found->kind != Kind::window)
        return;
    // A live window always has its application, because terminate() closes the windows before it
    // erases the entry.
    App& app = *appOf(found->pid);
    frontmost_ = found->pid;
    bringToFront(window);
    focus(app, window);
    if (app.main != window) {
        app.main = window;
        notify(app.element, AXName::mainWindowChanged, window);
    }
}

void SimDesktop::terminate(std::int32_t pid) {
    App* app = appOf(pid);
    if (!app)
        return;
    // The loop runs over the copy from zOrder(), since userClose erases from zOrder_ itself.
    for (AXElement window : zOrder())
        if (node(window)->pid == pid)
            userClose(window);
    // Marked before the entry is erased, after which `app` would dangle. The node outlives the
    // application so that old handles answer invalidUIElement. Observers made for the pid also
    // stay until their owners destroy them.
    node(app->element)->destroyed = true;
    if (frontmost_ == pid)
        frontmost_.reset();
    std::erase(appOrder_, pid);
    apps_.erase(pid);
}

// Changes no state, so a test can send stray or repeated notifications that the scripted actions
// would not produce.
void SimDesktop::post(AXElement element, std::string_view notification) {
    notify(element, notification);
}

// ---- What happened ----

std::vector<SimCall> SimDesktop::calls(SimCallKind kind) const {
    std::vector<SimCall> matching;
    for (const SimCall& call : calls_)
        if (call.kind == kind)
            matching.push_back(call);
    return matching;
}

// Loop time plus the latency charged so far. With the loop standing at 100 ms and nothing charged
// yet, three calls of 10 ms each move this to 130 ms while the loop stays at 100.
Duration SimDesktop::now() const {
    return loop_.now().time_since_epoch() + charged_;
}

std::size_t SimDesktop::observerCount() const {
    return observers_.size();
}

std::size_t SimDesktop::attachedObserverCount() const {
    return static_cast<std::size_t>(std::count_if(observers_.begin(), observers_.end(),
                                                  [](const auto& entry) { return entry.second.attached; }));
}

// Counts attached and detached observers alike. One observer adds at most one, because
// addRegistration refuses duplicates.
std::size_t SimDesktop::registrations(AXElement element, std::string_view notification) const {
    std::size_t count = 0;
    for (const auto& [id, state] : observers_)
        for (const auto& [registered, name] : state.registrations)
            if (registered == element && name == notification)
                ++count;
    return count;
}

// ---- Call plumbing ----

AXError SimDesktop::record(SimCallKind kind, AXElement element, std::string_view name, AXValue value,
                           AXError result) {
    // The time already includes latency charged by answers() during this same call. Effects
    // without delay have also happened by now, so the hook sees the state after the call.
    calls_.push_back(SimCall{now(), kind, element, std::string(name), std::move(value), result});
    if (hook_) {
        auto hook = hook_; // the hook may replace itself
        hook(calls_.back());
    }
    return result;
}

// Charges the time the caller would have waited. With a timeout of 1 s, a latency of 3 s charges 1
// s and fails, while 0.5 s charges 0.5 s and succeeds; a latency equal to the timeout still
// succeeds. A pid without an application answers at once.
bool SimDesktop::answers(std::int32_t pid) {
    const App* app = appOf(pid);
    if (!app)
        return true;
    const Duration timeout = timeout_ ? seconds(*timeout_) : defaultMessagingTimeout;
    if (app->spec.latency > timeout) {
        charged_ += timeout;
        return false;
    }
    charged_ += app->spec.latency;
    return true;
}

// The order of the checks decides which error wins, and latency comes last, so a refused, unknown
// or destroyed element costs no time. `found` may be set even on failure; callers use it only on
// success.
AXError SimDesktop::admit(AXElement element, const Node*& found) {
    found = nullptr;
    if (refused())
        return AXError::apiDisabled;
    found = node(element);
    if (!found)
        return AXError::illegalArgument;
    if (found->destroyed)
        return AXError::invalidUIElement;
    // The system-wide element belongs to no application, so there is nobody to wait for.
    if (found->kind != Kind::systemWide && !answers(found->pid))
        return AXError::cannotComplete;
    return AXError::success;
}

// ---- Accessibility ----

bool SimDesktop::isProcessTrusted() {
    // Recorded as a success whether or not the process is trusted; the answer is only in the
    // return value.
    record(SimCallKind::trustQuery, {}, {}, {}, AXError::success);
    return trusted_;
}

// No prompt is simulated, and the call log shows the same trustQuery as for the plain question.
bool SimDesktop::isProcessTrustedPrompting() {
    return isProcessTrusted();
}

AXElement SimDesktop::systemWide() {
    return systemWide_;
}

AXElement SimDesktop::application(std::int32_t pid) {
    if (App* app = appOf(pid))
        return app->element;
    // A process the desktop does not know still gets an element; every call on it fails.
    Node node{Kind::application, pid};
    // Dead from the start, so admit() answers invalidUIElement. Adding the application later does
    // not revive this handle, and asking again for an unknown pid makes another one.
    node.destroyed = true;
    return newElement(node);
}

// A refused value leaves the former timeout in force. The range test is written as "not at least
// 0" so that NaN, which compares false with everything, is refused along with negative values.
AXError SimDesktop::setMessagingTimeout(AXElement systemWide, float seconds) {
    AXError result = AXError::success;
    if (refused())
        result = AXError::apiDisabled;
    else if (systemWide != systemWide_ || !(seconds >= 0))
        result = AXError::illegalArgument;
    else
        timeout_ = seconds;
    return record(SimCallKind::setTimeout, systemWide, {}, {}, result);
}

AXError SimDesktop::copyAttributeValue(AXElement element, std::string_view attribute, AXValue& value) {
    // Cleared first, so a failed read never leaves the caller with the value of an earlier one.
    value = {};
    const Node* found = nullptr;
    AXError result = admit(element, found);
    if (result == AXError::success) {
        switch (found->kind) {
        case Kind::application:
            // admit() has passed the node as live, and terminate() marks it before erasing the
            // application, so appOf cannot return null here.
            result = readApplication(*appOf(found->pid), attribute, value);
            break;
        case Kind::window:
            result = readWindow(element, attribute, value);
            break;
        case Kind::child:
            result = readChild(*found, attribute, value);
            break;
        case Kind::desktop:
            if (attribute == AXName::role)
                value = std::string("AXScrollArea");
            else
                result = AXError::noValue;
            break;
        case Kind::systemWide:
            result = AXError::attributeUnsupported;
            break;
        }
    }
    // The value read is not logged, only the attribute and the result.
    return record(SimCallKind::read, element, attribute, {}, result);
}

AXError SimDesktop::readApplication(const App& app, std::string_view attribute, AXValue& value) {
    if (attribute == AXName::windows) {
        if (app.spec.windowsError)
            return *app.spec.windowsError;
        std::vector<AXElement> list;
        // Front to back, and only windows on the current space. Minimized windows stay in the
        // list.
        for (AXElement window : zOrder_)
            if (node(window)->pid == app.spec.pid && windows_.at(window.token()).space == currentSpace_)
                list.push_back(window);
        value = std::move(list);
        return AXError::success;
    }
    auto liveWindow = [this](AXElement window) { return window && !isClosed(window); };
    // Answered whatever space the window is on, so the focused or main window can be one that the
    // window list leaves out.
    if (attribute == AXName::focusedWindow || attribute == AXName::mainWindow) {
        AXElement window = attribute == AXName::focusedWindow ? app.focused : app.main;
        if (!liveWindow(window))
            return AXError::noValue;
        value = window;
        return AXError::success;
    }
    if (attribute == AXName::frontmost) {
        value = frontmost_ == app.spec.pid;
        return AXError::success;
    }
    if (attribute == AXName::role) {
        value = std::string(AXName::applicationRole);
        return AXError::success;
    }
    // Without a name this falls through to attributeUnsupported, whereas a window without a title
    // answers noValue.
    if (attribute == AXName::title && app.spec.name) {
        value = *app.spec.name;
        return AXError::success;
    }
    return AXError::attributeUnsupported;
}

AXError SimDesktop::readWindow(AXElement element, std::string_view attribute, AXValue& value) {
    SimWindow& window = windows_.at(element.token());
    // An unset field answers noValue, which tells it apart from an attribute the window does not
    // have; an empty string counts as a value.
    auto text = [&value](const std::optional<std::string>& field) {
        if (!field)
            return AXError::noValue;
        value = *field;
        return AXError::success;
    };
    if (attribute == AXName::role)
        return text(window.role);
    if (attribute == AXName::subrole)
        return text(window.subrole);
    if (attribute == AXName::title)
        return text(window.title);
    if (attribute == AXName::identifier)
        return text(window.identifier);
    if (attribute == AXName::position) {
        // A scripted run of failures that each read shortens: with 2, the first two reads answer
        // cannotComplete and the third gives the origin.
        if (window.failingPositionReads > 0) {
            --window.failingPositionReads;
            return AXError::cannotComplete;
        }
        value = window.frame.origin;
        return AXError::success;
    }
    if (attribute == AXName::size) {
        // Here the read succeeds but reports 0 by 0. The frame itself keeps its true size, which
        // hit tests go on using.
        if (window.zeroSizeReads > 0) {
            --window.zeroSizeReads;
            value = Size{0, 0};
        } else {
            value = window.frame.size;
        }
        return AXError::success;
    }
    if (attribute == AXName::minimized) {
        value = window.minimized;
        return AXError::success;
    }
    if (attribute == AXName::fullScreen) {
        value = window.fullScreen;
        return AXError::success;
    }
    if (attribute == AXName::main) {
        // Derived from the application's single main window, so no two windows of one application
        // can both answer true.
        value = appOf(node(element)->pid)->main == element;
        return AXError::success;
    }
    if (attribute == AXName::parent) {
        value = node(element)->parent;
        return AXError::success;
    }
    return AXError::attributeUnsupported;
}

AXError SimDesktop::readChild(const Node& child, std::string_view attribute, AXValue& value) {
    if (attribute == AXName::role) {
        if (!child.child.role)
            return AXError::noValue;
        value = *child.child.role;
        return AXError::success;
    }
    if (attribute == AXName::parent) {
        value = child.parent;
        return AXError::success;
    }
    if (attribute == AXName::window) {
        // The parent link still answers in this case, so the window can be reached by climbing.
        if (!child.child.linksWindow)
            return AXError::noValue;
        value = child.window;
        return AXError::success;
    }
    // In the same coordinates as the window's frame, not relative to it: deepest() tests both
    // against one point.
    if (attribute == AXName::position) {
        value = child.child.frame.origin;
        return AXError::success;
    }
    if (attribute == AXName::size) {
        value = child.child.frame.size;
        return AXError::success;
    }
    return AXError::attributeUnsupported;
}

AXError SimDesktop::isAttributeSettable(AXElement element, std::string_view attribute, bool& settable) {
    settable = false;
    const Node* found = nullptr;
    AXError result = admit(element, found);
    if (result == AXError::success) {
        // An attribute not named in these branches is reported as not settable with a success, not
        // as an error.
        if (found->kind == Kind::window) {
            // `maximized` also feeds releasedOnPlacing, because writeWindow ends the maximized
            // state on an accepted position or size write.
            const SimWindow& window = windows_.at(element.token());
            if (attribute == AXName::position)
                settable = window.movable;
            else if (attribute == AXName::size)
                settable = sizeSettable(ResizeAbility{
                    .managerAllows = !(window.maximized && window.resizeWithdrawnWhileMaximized),
                    .releasedOnPlacing = window.maximized,
                    .fixedSize = !window.resizable});
            else if (attribute == AXName::main)
                settable = window.mainSettable;
            else if (attribute == AXName::minimized)
                settable = true;
        } else if (found->kind == Kind::application) {
            // These two are the attributes that writeApplication takes.
            settable = attribute == AXName::frontmost || attribute == AXName::focusedWindow;
        }
    }
    return record(SimCallKind::settableQuery, element, attribute, {}, result);
}

AXError SimDesktop::setAttributeValue(AXElement element, std::string_view attribute, const AXValue& value) {
    const Node* found = nullptr;
    AXError result = admit(element, found);
    if (result == AXError::success) {
        if (found->kind == Kind::window)
            result = writeWindow(element, attribute, value);
        else if (found->kind == Kind::application)
            result = writeApplication(*appOf(found->pid), attribute, value);
        else
            result = AXError::attributeUnsupported;
    }
    // The value is logged even when the write was refused. Success means accepted: with an
    // applyDelay the frame has not changed yet.
    return record(SimCallKind::write, element, attribute, value, result);
}

AXError SimDesktop::writeWindow(AXElement element, std::string_view attribute, const AXValue& value) {
    SimWindow& window = windows_.at(element.token());
    if (attribute == AXName::position) {
        // The type is checked before the ability, so a value of the wrong type answers
        // illegalArgument even on a window that cannot move.
        const auto origin = valueAs<Point>(value);
        if (!origin)
            return AXError::illegalArgument;
        if (!window.movable)
            return AXError::attributeUnsupported;
        // Ends at once, even when the move itself is delayed.
        window.maximized = false;
        // Captures the element, not the window reference: by the time this runs the window may be
        // closed, and applyPosition checks that again.
        later(window.applyDelay, [this, element, point = *origin] { applyPosition(element, point, true); });
        return AXError::success;
    }
    if (attribute == AXName::size) {
        const auto size = valueAs<Size>(value);
        if (!size)
            return AXError::illegalArgument;
        if (!window.resizable)
            return AXError::attributeUnsupported;
        window.maximized = false;
        // The write succeeds even if applySize then clips the size or ignores it, so a caller has
        // to read the size back to learn the outcome.
        later(window.applyDelay, [this, element, wanted = *size] { applySize(element, wanted); });
        return AXError::success;
    }
    if (attribute == AXName::minimized) {
        const auto minimized = valueAs<bool>(value);
        if (!minimized)
            return AXError::illegalArgument;
        // Takes effect within the call; applyDelay covers only position and size.
        setMinimized(element, *minimized);
        return AXError::success;
    }
    if (attribute == AXName::main) {
        const auto main = valueAs<bool>(value);
        if (!main)
            return AXError::illegalArgument;
        if (!window.mainSettable)
            return AXError::attributeUnsupported;
        App& app = *appOf(node(element)->pid);
        // Writing false succeeds without effect, as does true on the window that is already main.
        // Stacking order and focus stay as they are.
        if (*main && app.main != element) {
            app.main = element;
            notify(app.element, AXName::mainWindowChanged, element);
        }
        return AXError::success;
    }
    return AXError::attributeUnsupported;
}

AXError SimDesktop::writeApplication(App& app, std::string_view attribute, const AXValue& value) {
    if (attribute == AXName::frontmost) {
        const auto frontmost = valueAs<bool>(value);
        if (!frontmost)
            return AXError::illegalArgument;
        // True takes the front from whichever application had it. False clears it only if this
        // application holds it, and then none is frontmost.
        if (*frontmost)
            frontmost_ = app.spec.pid;
        else if (frontmost_ == app.spec.pid)
            frontmost_.reset();
        return AXError::success;
    }
    if (attribute == AXName::focusedWindow) {
        const auto window = valueAs<AXElement>(value);
        const Node* target = window ? node(*window) : nullptr;
        // Only a live window of this same application may be focused. userClose clears the link in
        // the owner's entry alone, so a foreign window would stay behind here after it closed.
        if (!target || target->kind != Kind::window || target->pid != app.spec.pid || target->destroyed)
            return AXError::illegalArgument;
        // Sets the focused window alone; raising it, making it main or bringing the application
        // forward takes separate calls.
        focus(app, *window);
        return AXError::success;
    }
    return AXError::attributeUnsupported;
}

AXError SimDesktop::performAction(AXElement element, std::string_view action) {
    const Node* found = nullptr;
    AXError result = admit(element, found);
    if (result == AXError::success) {
        if (found->kind == Kind::window && action == AXName::raise) {
            // A scripted refusal answers failure, which differs from actionUnsupported for an
            // unknown action. A successful raise changes only the stacking order.
            if (windows_.at(element.token()).refusesRaise)
                result = AXError::failure;
            else
                bringToFront(element);
        } else {
            result = AXError::actionUnsupported;
        }
    }
    return record(SimCallKind::action, element, action, {}, result);
}

// Answered from the handle alone: it is neither refused nor charged latency.
AXError SimDesktop::pid(AXElement element, std::int32_t& pid) {
    pid = 0;
    const Node* found = node(element);
    AXError result = AXError::success;
    if (!found || found->kind == Kind::systemWide)
        result = AXError::illegalArgument;
    else
        pid = found->pid; // the handle knows its process even after the object is gone
    return record(SimCallKind::pidQuery, element, {}, {}, result);
}

// The gate for changeCount and sizeConstraints. Unlike admit() it never asks answers(), so these
// queries cost no time and cannot time out.
AXError SimDesktop::windowQuery(AXElement element) const {
    const Node* found = node(element);
    if (refused())
        return AXError::apiDisabled;
    if (!found)
        return AXError::illegalArgument;
    if (found->destroyed)
        return AXError::invalidUIElement;
    if (found->kind != Kind::window)
        return AXError::attributeUnsupported;
    return AXError::success;
}

AXError SimDesktop::changeCount(AXElement element, std::uint64_t& count) {
    count = 0;
    const AXError result = windowQuery(element);
    if (result == AXError::success) {
        // Everything a window's attributes answer from: its state, and whether it is its application's
        // main window.
        const SimWindow& window = windows_.at(element.token());
        const App* app = appOf(node(element)->pid);
        const bool main = app && app->main == element;
        // Changes are found by comparing with the copy kept at the last query, so several changes
        // between two queries count as one, and a change undone in between goes unseen. The
        // numbers come from one counter shared by all windows: starting from 0, window A gets 1,
        // window B gets 2, and A after a change gets 3.
        auto [entry, added] = counted_.try_emplace(element.token());
        Counted& counted = entry->second;
        // `added` is tested as well because a fresh entry could equal a window still at its
        // defaults, which would then get no number of its own.
        if (added || counted.window != window || counted.main != main)
            counted = Counted{window, main, ++changes_};
        count = counted.count;
    }
    return record(SimCallKind::changeQuery, element, {}, {}, result);
}

// Reports the limits that constrained() applies. A window that does not report them still enforces
// them, so its written sizes can be clipped without warning.
AXError SimDesktop::sizeConstraints(AXElement element, AXSizeConstraints& constraints) {
    constraints = {};
    AXError result = windowQuery(element);
    if (result == AXError::success && !windows_.at(element.token()).reportsSizeConstraints)
        result = AXError::attributeUnsupported;
    if (result == AXError::success) {
        const SimWindow& window = windows_.at(element.token());
        constraints = AXSizeConstraints{window.minimumSize, window.maximumSize, window.sizeStep};
    }
    return record(SimCallKind::constraintsQuery, element, {}, {}, result);
}

AXError SimDesktop::elementAtPosition(AXElement systemWide, float x, float y, AXElement& element) {
    element = {};
    AXError result = AXError::success;
    const Point point{static_cast<double>(x), static_cast<double>(y)};
    if (refused()) {
        result = AXError::apiDisabled;
    } else if (systemWide != systemWide_) {
        result = AXError::illegalArgument;
    } else {
        // Front to back: the first visible window on the current space that holds the point hides
        // those behind it.
        for (AXElement window : zOrder_) {
            const Node& found = *node(window);
            const SimWindow& state = windows_.at(window.token());
            if (appOf(found.pid)->spec.hidden || state.minimized || state.space != currentSpace_ ||
                !state.frame.contains(point))
                continue;
            element = deepest(window, point);
            break;
        }
        // No window is under the point. The desktop element is empty too unless setDesktopOwner
        // named an owner, and then there is no value.
        if (!element)
            element = desktop_;
        if (!element)
            result = AXError::noValue;
        else if (!answers(node(element)->pid)) {
            // Emptied so that a timed-out call hands out no element; the log then shows none
            // either.
            element = {};
            result = AXError::cannotComplete;
        }
    }
    return record(SimCallKind::elementAtPosition, element, {}, point, result);
}

// Later children are tried first, so of two that overlap the one added last wins. A child that
// misses the point rules out its whole subtree, even a grandchild whose frame holds the point.
AXElement SimDesktop::deepest(AXElement element, Point point) const {
    const Node& found = *node(element);
    for (auto child = found.children.rbegin(); child != found.children.rend(); ++child)
        if (node(*child)->child.frame.contains(point))
            return deepest(*child, point);
    return element;
}

std::unique_ptr<AXObserver> SimDesktop::createObserver(std::int32_t pid, AXNotificationCallback callback,
                                                       AXError& error) {
    error = AXError::success;
    const App* app = appOf(pid);
    if (refused())
        error = AXError::apiDisabled;
    else if (!app)
        error = AXError::illegalArgument;
    else if (app->spec.observerCreationFails)
        error = AXError::failure;
    // Logged before the early return, so failed attempts appear as well.
    record(SimCallKind::createObserver, app ? app->element : AXElement{}, {}, {}, error);
    if (error != AXError::success)
        return nullptr;
    // Posted deliveries carry this id instead of a pointer, and ids count upward, so a late
    // delivery cannot reach a newer observer.
    const std::uint64_t id = nextObserver_++;
    // Starts detached: nothing is delivered until attach() is called.
    observers_.emplace(id, ObserverState{pid, std::move(callback), false, {}});
    return std::make_unique<Observer>(self_, id);
}

AXError SimDesktop::addRegistration(std::uint64_t observer, AXElement element,
                                    std::string_view notification) {
    // The entry must exist, which holds because only the Observer's own destructor erases it.
    ObserverState& state = observers_.at(observer);
    const Node* found = nullptr;
    AXError result = admit(element, found);
    if (result == AXError::success) {
        // Can be null for a desktop element whose owner was never added as an application.
        const App* app = appOf(found->pid);
        const bool registered =
            std::find(state.registrations.begin(), state.registrations.end(),
                      std::pair<AXElement, std::string>(element, std::string(notification))) !=
            state.registrations.end();
        // An observer takes registrations only for elements of the process it was created for.
        if (found->pid != state.pid)
            result = AXError::illegalArgument;
        else if (app && app->spec.unsupportedNotifications.contains(notification))
            result = AXError::notificationUnsupported;
        else if (registered)
            result = AXError::notificationAlreadyRegistered;
        else
            state.registrations.emplace_back(element, std::string(notification));
    }
    return record(SimCallKind::addNotification, element, notification, {}, result);
}

AXError SimDesktop::removeRegistration(std::uint64_t observer, AXElement element,
                                       std::string_view notification) {
    ObserverState& state = observers_.at(observer);
    // admit() is not used here, so a registration on a destroyed element can still be removed, and
    // removal costs no latency.
    AXError result = AXError::notificationNotRegistered;
    auto found = std::find(state.registrations.begin(), state.registrations.end(),
                           std::pair<AXElement, std::string>(element, std::string(notification)));
    if (refused()) {
        result = AXError::apiDisabled;
    } else if (found != state.registrations.end()) {
        state.registrations.erase(found);
        result = AXError::success;
    }
    return record(SimCallKind::removeNotification, element, notification, {}, result);
}

// ---- Effects ----

void SimDesktop::later(Duration delay, std::function<void()> fn) {
    // Without a delay the effect runs inside the caller's own call, so a write has changed the
    // frame by the time it returns.
    if (delay <= Duration::zero()) {
        fn();
        return;
    }
    // The loop may outlive the desktop, and `fn` captures the desktop's raw pointer, so it must
    // not run once the weak pointer has expired.
    loop_.postAfter(delay, [alive = std::weak_ptr<SimDesktop*>(self_), fn = std::move(fn)] {
        if (alive.lock())
            fn();
    });
}

void SimDesktop::applyPosition(AXElement element, Point origin, bool mayRevert) {
    if (isClosed(element))
        return;
    SimWindow& window = windows_.at(element.token());
    // Kept before the frame changes, as the place a snap-back returns to.
    const Point former = window.frame.origin;
    if (former != origin) {
        window.frame.origin = origin;
        notify(element, AXName::moved);
    }
    // Simulates an application that puts its window back. From (0, 0), a write of (100, 50) moves
    // the window, and after the snapBack delay it returns to (0, 0) with a second moved
    // notification. The return passes false; otherwise each return would schedule another.
    if (mayRevert && window.snapBack)
        later(*window.snapBack, [this, element, former] { applyPosition(element, former, false); });
}

Size SimDesktop::constrained(const SimWindow& window, Size size) const {
    auto axis = [](double value, std::optional<double> minimum, std::optional<double> maximum, double step) {
        if (minimum)
            value = std::max(value, *minimum);
        // Applied after the minimum, so the maximum wins should the two conflict.
        if (maximum)
            value = std::min(value, *maximum);
        // Steps count up from the minimum, or from 0 without one, and round down. With minimum
        // 100, maximum 500 and step 30, a wanted 487 gives 100 + 12 * 30 = 460, and 600 is first
        // cut to 500 and then gives 490.
        if (step > 0) {
            const double base = minimum.value_or(0);
            value = base + std::floor((value - base) / step) * step;
        }
        return value;
    };
    auto part = [](const std::optional<Size>& limit, bool width) -> std::optional<double> {
        if (!limit)
            return std::nullopt;
        return width ? limit->width : limit->height;
    };
    return Size{axis(size.width, part(window.minimumSize, true), part(window.maximumSize, true),
                     window.sizeStep.width),
                axis(size.height, part(window.minimumSize, false), part(window.maximumSize, false),
                     window.sizeStep.height)};
}

void SimDesktop::applySize(AXElement element, Size size) {
    if (isClosed(element))
        return;
    SimWindow& window = windows_.at(element.token());
    // Compared with the size as asked for, before any limit is applied. The window ignores it
    // silently, though the write has answered success.
    if (window.refusedSize && *window.refusedSize == size)
        return;
    const Size applied = constrained(window, size);
    // Compares the constrained size, so a request can change nothing: at width 460 with minimum
    // 100 and step 30, asking for 470 gives 460 again, and if the height stays too, no
    // notification is posted.
    if (applied == window.frame.size)
        return;
    window.frame.size = applied;
    notify(element, AXName::resized);
}

// Serves both the user's action and the attribute write. The window keeps its place in the
// stacking order, and hit tests skip it while it is minimized.
void SimDesktop::setMinimized(AXElement element, bool minimized) {
    if (isClosed(element))
        return;
    SimWindow& window = windows_.at(element.token());
    if (window.minimized == minimized)
        return;
    window.minimized = minimized;
    notify(element, minimized ? AXName::windowMiniaturized : AXName::windowDeminiaturized);
}

// Erasing first keeps one entry per window. Callers must pass a live window, or a closed one would
// re-enter the order.
void SimDesktop::bringToFront(AXElement element) {
    std::erase(zOrder_, element);
    zOrder_.insert(zOrder_.begin(), element);
}

// Focusing the window that already has focus posts nothing.
void SimDesktop::focus(App& app, AXElement window) {
    if (app.focused == window)
        return;
    app.focused = window;
    notify(app.element, AXName::focusedWindowChanged, window);
}

// Registrations are matched now, when the change happens, and not again at delivery, so removing
// one does not stop a notification already posted.
void SimDesktop::notify(AXElement target, std::string_view notification, AXElement sender) {
    for (auto& [id, state] : observers_) {
        // A detached observer misses the notification for good; attaching later does not replay
        // it.
        if (!state.attached)
            continue;
        const bool registered =
            std::any_of(state.registrations.begin(), state.registrations.end(), [&](const auto& entry) {
                return entry.first == target && entry.second == notification;
            });
        if (!registered)
            continue;
        // Delivered on a later turn, and only if the observer is still there and attached then.
        loop_.post([alive = std::weak_ptr<SimDesktop*>(self_), observer = id, sender,
                    name = std::string(notification)] {
            auto desktop = alive.lock();
            if (!desktop)
                return;
            auto found = (*desktop)->observers_.find(observer);
            if (found == (*desktop)->observers_.end() || !found->second.attached)
                return;
            // Copied out because the callback may destroy its own observer, which would erase the
            // stored function while it runs.
            AXNotificationCallback callback = found->second.callback;
            callback(sender, name);
        });
    }
}

// ---- Workspace and URLs ----

std::vector<RunningApplication> SimDesktop::runningApplications() {
    std::vector<RunningApplication> list;
    // Listed in the order the applications were added, whatever their windows' stacking order.
    for (std::int32_t pid : appOrder_) {
        const SimApplication& spec = apps_.at(pid).spec;
        list.push_back({pid, spec.bundle, spec.name, spec.hidden, false, spec.activationPolicy});
    }
    return list;
}

// Opens nothing: any address is logged and reported as opened.
bool SimDesktop::open(std::string_view url) {
    openedURLs_.emplace_back(url);
    return true;
}

} // namespace quillmar
