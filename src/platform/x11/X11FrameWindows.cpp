/*
 * Walks the window tree between clients and the root, and reads the stacking order of the root's
 * children. The server is asked in batches: a whole level's requests go out before the first reply
 * is awaited, so the cost grows with the depth of the tree and not with the number of clients.
 * Results keep the order of the input, with an index carried along where clients drop out on the
 * way. Windows can vanish between two requests, so a missing reply is an ordinary outcome that
 * affects that window's entry and leaves the others alone.
 */
#include "platform/x11/X11FrameWindows.hpp"

#include "platform/x11/X11Replies.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace quillmar {

namespace {

// Deeper than any manager nests its clients; a tree deeper than this is not followed further.
constexpr int maximumDepth = 8;

// One client's walk towards the root. `index` is its place in the caller's list, needed because
// the list of walks shrinks as clients finish or turn out to be gone.
struct Climb {
    std::size_t index = 0;
    xcb_window_t current = XCB_NONE;
    // The client's origin in the current window's coordinates, and its size, once read.
    std::int32_t clientX = 0;
    std::int32_t clientY = 0;
    // Negative means not read yet. X sizes are unsigned, so a size that was read cannot be
    // mistaken for it.
    std::int32_t clientWidth = -1;
    std::int32_t clientHeight = -1;
};

} // namespace

// Starts at the client and moves to the parent until a window's parent is the root; that window is
// the frame. Offsets are summed on the way, while size, depth and visual come from the last window
// asked about. A walk not finished after `maximumDepth` levels leaves its entry empty, just as a
// vanished window does.
std::vector<std::optional<X11FrameWindow>> readFrameWindows(X11Connection& x,
                                                            const std::vector<xcb_window_t>& clients) {
    xcb_connection_t* c = x.xcb();
    std::vector<std::optional<X11FrameWindow>> frames(clients.size());
    std::vector<Climb> climbing;
    for (std::size_t i = 0; i < clients.size(); ++i)
        climbing.push_back(Climb{i, clients[i], 0, 0, -1, -1});
    for (int level = 0; level < maximumDepth && !climbing.empty(); ++level) {
        // Each window's parent, size and visual together: the last level's answers are the frame's.
        struct Asked {
            xcb_query_tree_cookie_t tree;
            xcb_get_geometry_cookie_t geometry;
            xcb_get_window_attributes_cookie_t attributes;
        };
        std::vector<Asked> asked;
        asked.reserve(climbing.size());
        // Sending everything first makes the level one round trip; waiting for each reply here
        // would cost one per window.
        for (const Climb& climb : climbing)
            asked.push_back(Asked{xcb_query_tree(c, climb.current), xcb_get_geometry(c, climb.current),
                                  xcb_get_window_attributes(c, climb.current)});
        std::vector<Climb> next;
        for (std::size_t i = 0; i < climbing.size(); ++i) {
            // All three replies are fetched before any is judged, so a failure of one does not
            // leave the others waiting unread on the connection.
            auto tree = replyOf<xcb_query_tree_reply_t>(c, asked[i].tree, xcb_query_tree_reply);
            auto geometry = replyOf<xcb_get_geometry_reply_t>(c, asked[i].geometry, xcb_get_geometry_reply);
            auto attributes = replyOf<xcb_get_window_attributes_reply_t>(c, asked[i].attributes,
                                                                         xcb_get_window_attributes_reply);
            if (!tree || !geometry || !attributes)
                continue;
            Climb climb = climbing[i];
            // True on the first level alone, where `current` is still the client. Later levels
            // read its holders, whose sizes must not replace the client's.
            if (climb.clientWidth < 0) {
                climb.clientWidth = geometry->width;
                climb.clientHeight = geometry->height;
            }
            const std::int32_t border = geometry->border_width;
            // Example: a client at 4,4 with border 1 lies at 5,5 in its container. If the
            // container is at 1,20 without a border, the client is at 6,25 in the frame. The
            // frame's own position is not added, since the sum has to stay in the frame's
            // coordinates. A parent of none is what the root itself reports, and it ends the walk
            // too.
            if (tree->parent != x.root() && tree->parent != XCB_NONE) {
                // Into the parent's coordinates, whose origin lies inside its border.
                climb.clientX += geometry->x + border;
                climb.clientY += geometry->y + border;
                climb.current = tree->parent;
                next.push_back(climb);
                continue;
            }
            // `geometry` and `attributes` now describe the frame. X reports the position of the
            // outer corner but the size without the border, so only the size is corrected: 800
            // wide with a border of 2 becomes 804.
            frames[climb.index] = X11FrameWindow{climb.current,
                                                 clients[climb.index],
                                                 climb.clientX,
                                                 climb.clientY,
                                                 climb.clientWidth,
                                                 climb.clientHeight,
                                                 geometry->x,
                                                 geometry->y,
                                                 geometry->width + 2 * border,
                                                 geometry->height + 2 * border,
                                                 border,
                                                 geometry->depth,
                                                 attributes->visual,
                                                 attributes->map_state == XCB_MAP_STATE_VIEWABLE};
        }
        climbing = std::move(next);
    }
    return frames;
}

// The same climb as in readFrameWindows, asking for parents only and keeping each holder passed. A
// chain has at most `maximumDepth` entries; for a client nested deeper, the last entry is the
// highest holder reached and not the frame.
std::vector<std::optional<std::vector<xcb_window_t>>>
readAncestors(X11Connection& x, const std::vector<xcb_window_t>& clients) {
    xcb_connection_t* c = x.xcb();
    std::vector<std::optional<std::vector<xcb_window_t>>> chains(clients.size());
    std::vector<Climb> climbing;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        // An empty chain is set up front, so that a client directly under the root ends with an
        // empty list, distinct from the none of a vanished one.
        chains[i].emplace();
        climbing.push_back(Climb{i, clients[i]});
    }
    for (int level = 0; level < maximumDepth && !climbing.empty(); ++level) {
        std::vector<xcb_query_tree_cookie_t> asked;
        asked.reserve(climbing.size());
        for (const Climb& climb : climbing)
            asked.push_back(xcb_query_tree(c, climb.current));
        std::vector<Climb> next;
        for (std::size_t i = 0; i < climbing.size(); ++i) {
            auto tree = replyOf<xcb_query_tree_reply_t>(c, asked[i], xcb_query_tree_reply);
            const std::size_t client = climbing[i].index;
            // The whole chain is dropped, because the last holder of a partial one would pass for
            // the frame.
            if (!tree) {
                // Gone, or one of its holders went while it was asked about.
                chains[client].reset();
                continue;
            }
            if (tree->parent == x.root() || tree->parent == XCB_NONE)
                continue;
            chains[client]->push_back(tree->parent);
            next.push_back(Climb{client, tree->parent});
        }
        climbing = std::move(next);
    }
    return chains;
}

// Sends the requests and waits for nothing. `parents` runs parallel to `clients` and `contents` to
// `frames`, and topLevels relies on that pairing. The cookies belong to this connection and their
// replies can be fetched once, so a set of questions is good for a single call of topLevels.
X11TopLevelQuestions askTopLevels(X11Connection& x, std::vector<xcb_window_t> clients,
                                  std::vector<xcb_window_t> frames) {
    xcb_connection_t* c = x.xcb();
    X11TopLevelQuestions questions;
    // Without clients the frames are not asked about either, and the result holds no cookies.
    if (clients.empty())
        return questions;
    questions.clients = std::move(clients);
    questions.frames = std::move(frames);
    questions.parents.reserve(questions.clients.size());
    for (xcb_window_t client : questions.clients)
        questions.parents.push_back(xcb_query_tree(c, client));
    questions.contents.reserve(questions.frames.size());
    for (xcb_window_t frame : questions.frames)
        questions.contents.push_back(xcb_query_tree(c, frame));
    return questions;
}

// Settles each client by the cheapest means that works: its parent is the root, its parent is one
// of the frames asked about, or its parent is inside one of them. What is left over is climbed
// with further requests.
std::vector<std::optional<xcb_window_t>> topLevels(X11Connection& x, const X11TopLevelQuestions& questions) {
    xcb_connection_t* c = x.xcb();
    std::vector<std::optional<xcb_window_t>> found(questions.clients.size());
    // None stays for clients that are already settled or gone, and the loop further down skips
    // both.
    std::vector<xcb_window_t> parents(questions.clients.size(), XCB_NONE);
    for (std::size_t i = 0; i < questions.clients.size(); ++i) {
        auto tree = replyOf<xcb_query_tree_reply_t>(c, questions.parents[i], xcb_query_tree_reply);
        if (!tree)
            continue;
        if (tree->parent == x.root() || tree->parent == XCB_NONE)
            found[i] = questions.clients[i];
        else
            parents[i] = tree->parent;
    }
    // What each window in a frame is held by.
    std::unordered_map<xcb_window_t, xcb_window_t> frameOf;
    for (std::size_t i = 0; i < questions.frames.size(); ++i) {
        auto tree = replyOf<xcb_query_tree_reply_t>(c, questions.contents[i], xcb_query_tree_reply);
        if (!tree)
            continue;
        const xcb_window_t* inside = xcb_query_tree_children(tree.get());
        for (int k = 0; k < xcb_query_tree_children_length(tree.get()); ++k)
            frameOf.emplace(inside[k], questions.frames[i]);
    }
    const std::unordered_set<xcb_window_t> asked(questions.frames.begin(), questions.frames.end());
    std::vector<std::size_t> deeper;
    std::vector<xcb_window_t> deeperParents;
    for (std::size_t i = 0; i < parents.size(); ++i) {
        if (parents[i] == XCB_NONE)
            continue;
        // Example: client 30 sits in container 20, which sits in frame 10, and 10 was asked about.
        // The parent 20 is no frame itself, but the contents of 10 list it, so the answer is 10.
        // Were 30 directly in 10, the first test would settle it.
        if (asked.contains(parents[i])) {
            found[i] = parents[i];
        } else if (auto holder = frameOf.find(parents[i]); holder != frameOf.end()) {
            found[i] = holder->second;
        } else {
            deeper.push_back(i);
            deeperParents.push_back(parents[i]);
        }
    }
    if (deeper.empty())
        return found;
    // Nested deeper, or in a frame not asked about: climbed from the parent.
    auto chains = readAncestors(x, deeperParents);
    // The climb began at the client's parent, so an empty chain means that this parent is itself a
    // child of the root and thus the frame. Otherwise the last holder is. A parent that vanished
    // leaves the client without an answer.
    for (std::size_t k = 0; k < deeper.size(); ++k)
        if (chains[k])
            found[deeper[k]] = chains[k]->empty() ? deeperParents[k] : chains[k]->back();
    return found;
}

// Finds each child's place in the stack, reads the windows above the lowest of them once, then
// shares that list out. If the root's children can't be read, each child gets an empty list.
X11WindowsAbove readWindowsAbove(X11Connection& x, const std::vector<xcb_window_t>& children) {
    xcb_connection_t* c = x.xcb();
    X11WindowsAbove result;
    result.above.resize(children.size());
    // Sent before the wait for the tree, so both answers come back in the same round trip.
    auto rootCookie = xcb_get_geometry(c, x.root());
    auto tree = replyOf<xcb_query_tree_reply_t>(c, xcb_query_tree(c, x.root()), xcb_query_tree_reply);
    if (auto root = replyOf<xcb_get_geometry_reply_t>(c, rootCookie, xcb_get_geometry_reply)) {
        result.rootWidth = root->width;
        result.rootHeight = root->height;
    }
    if (!tree)
        return result;
    // Bottom to top.
    const xcb_window_t* stacked = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    std::vector<int> positions;
    // Starting at `count` means that with no children given, no window is asked about. A child not
    // found counts as -1, which pulls the start down to the bottom of the stack. Example: with A,
    // B, C, D stacked upwards and C and A given, the positions are 2 and 0, so B, C and D are
    // read.
    int lowest = count;
    for (xcb_window_t child : children) {
        const int at = static_cast<int>(std::find(stacked, stacked + count, child) - stacked);
        positions.push_back(at == count ? -1 : at);
        lowest = std::min(lowest, positions.back());
    }

    struct Asked {
        xcb_get_geometry_cookie_t geometry;
        xcb_get_window_attributes_cookie_t attributes;
    };
    std::vector<Asked> asked;
    for (int i = lowest + 1; i < count; ++i)
        asked.push_back(Asked{xcb_get_geometry(c, stacked[i]), xcb_get_window_attributes(c, stacked[i])});
    std::vector<std::pair<int, X11ScreenWindow>> drawing;
    for (int i = lowest + 1; i < count; ++i) {
        // `asked` begins at the window just over the lowest, hence the shift: with `lowest` 0,
        // window 1 has entry 0.
        const Asked& a = asked[static_cast<std::size_t>(i - lowest - 1)];
        auto geometry = replyOf<xcb_get_geometry_reply_t>(c, a.geometry, xcb_get_geometry_reply);
        auto attributes =
            replyOf<xcb_get_window_attributes_reply_t>(c, a.attributes, xcb_get_window_attributes_reply);
        if (!geometry || !attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
            continue;
        const std::int32_t border = geometry->border_width;
        drawing.emplace_back(i, X11ScreenWindow{stacked[i], geometry->x, geometry->y,
                                                geometry->width + 2 * border, geometry->height + 2 * border,
                                                border});
    }
    // `drawing` was filled from the bottom up, so each list comes out lowest first. In the example
    // above, C gets D, and A gets B, C and D.
    for (std::size_t k = 0; k < children.size(); ++k)
        for (const auto& [at, window] : drawing)
            if (at > positions[k])
                result.above[k].push_back(window);
    return result;
}

} // namespace quillmar
