/*
 * Orders clients front to back from the server's own tree of windows. The query is split into a
 * request and a reply so that a caller can send others in between; the children it yields are then
 * ranked by position and each client sorted by its top-level window's rank.
 */
#include "platform/x11/X11Stacking.hpp"

#include "platform/x11/X11Replies.hpp"

#include <algorithm>
#include <unordered_map>

namespace quillmar {

xcb_query_tree_cookie_t requestRootChildren(X11Connection& x) {
    return xcb_query_tree(x.xcb(), x.root());
}

std::vector<xcb_window_t> rootChildrenReply(X11Connection& x, xcb_query_tree_cookie_t cookie) {
    auto tree = replyOf<xcb_query_tree_reply_t>(x.xcb(), cookie, xcb_query_tree_reply);
    // A failed query gives an empty list, with which frontToBack() returns the clients in the
    // order given.
    if (!tree)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return std::vector<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
}

std::vector<xcb_window_t> frontToBack(const std::vector<xcb_window_t>& rootChildren,
                                      const std::vector<X11StackedClient>& clients) {
    std::unordered_map<xcb_window_t, std::size_t> height;
    height.reserve(rootChildren.size());
    for (std::size_t i = 0; i < rootChildren.size(); ++i)
        height[rootChildren[i]] = i;
    struct Placed {
        // 0 shown, 1 not shown, 2 not found among the children.
        int group;
        std::size_t height;
        xcb_window_t client;
    };
    std::vector<Placed> placed;
    placed.reserve(clients.size());
    for (const X11StackedClient& c : clients) {
        auto it = c.topLevel == XCB_NONE ? height.end() : height.find(c.topLevel);
        if (it == height.end())
            placed.push_back(Placed{2, 0, c.client});
        else
            placed.push_back(Placed{c.shown ? 0 : 1, it->second, c.client});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        if (a.group != b.group)
            return a.group < b.group;
        // Children {10, 20, 30} have heights 0, 1, 2. With A shown in 10, B not shown in 30 and C
        // shown in 20, the result is C, A, B.
        return a.height > b.height;
    });
    std::vector<xcb_window_t> order;
    order.reserve(placed.size());
    for (const Placed& p : placed)
        order.push_back(p.client);
    return order;
}

} // namespace quillmar
