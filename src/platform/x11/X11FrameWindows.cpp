#include "platform/x11/X11FrameWindows.hpp"

#include "platform/x11/X11Replies.hpp"

namespace quillmar {

namespace {

// Deeper than any manager nests its clients; a tree deeper than this is not followed further.
constexpr int maximumDepth = 8;

struct Climb {
    std::size_t index = 0;
    xcb_window_t current = XCB_NONE;
};

} // namespace

std::vector<std::optional<X11FrameWindow>> readFrameWindows(X11Connection& x,
                                                            const std::vector<xcb_window_t>& clients) {
    xcb_connection_t* c = x.xcb();
    std::vector<std::optional<X11FrameWindow>> frames(clients.size());
    std::vector<Climb> climbing;
    for (std::size_t i = 0; i < clients.size(); ++i)
        climbing.push_back(Climb{i, clients[i]});
    for (int level = 0; level < maximumDepth && !climbing.empty(); ++level) {
        // Each window's parent, size and visual together: the last level's answers are the frame's.
        struct Asked {
            xcb_query_tree_cookie_t tree;
            xcb_get_geometry_cookie_t geometry;
            xcb_get_window_attributes_cookie_t attributes;
        };
        std::vector<Asked> asked;
        asked.reserve(climbing.size());
        for (const Climb& climb : climbing)
            asked.push_back(Asked{xcb_query_tree(c, climb.current), xcb_get_geometry(c, climb.current),
                                  xcb_get_window_attributes(c, climb.current)});
        std::vector<Climb> next;
        for (std::size_t i = 0; i < climbing.size(); ++i) {
            auto tree = replyOf<xcb_query_tree_reply_t>(c, asked[i].tree, xcb_query_tree_reply);
            auto geometry = replyOf<xcb_get_geometry_reply_t>(c, asked[i].geometry, xcb_get_geometry_reply);
            auto attributes = replyOf<xcb_get_window_attributes_reply_t>(c, asked[i].attributes,
                                                                         xcb_get_window_attributes_reply);
            if (!tree || !geometry || !attributes)
                continue;
            if (tree->parent != x.root() && tree->parent != XCB_NONE) {
                next.push_back(Climb{climbing[i].index, tree->parent});
                continue;
            }
            const std::int32_t border = 2 * geometry->border_width;
            frames[climbing[i].index] =
                X11FrameWindow{climbing[i].current,       geometry->width + border,
                               geometry->height + border, geometry->depth,
                               attributes->visual,        attributes->map_state == XCB_MAP_STATE_VIEWABLE};
        }
        climbing = std::move(next);
    }
    return frames;
}

std::vector<std::optional<std::vector<xcb_window_t>>>
readAncestors(X11Connection& x, const std::vector<xcb_window_t>& clients) {
    xcb_connection_t* c = x.xcb();
    std::vector<std::optional<std::vector<xcb_window_t>>> chains(clients.size());
    std::vector<Climb> climbing;
    for (std::size_t i = 0; i < clients.size(); ++i) {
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

} // namespace quillmar
