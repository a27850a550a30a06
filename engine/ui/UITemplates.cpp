/*
 * Reads widget properties out of template nodes. A missing key gives the default, and a bad value
 * records an error and still returns something usable, so one build can report several mistakes.
 * Reference is the exception to reading at once: it queues its lookup until the tree is built.
 */
#include "engine/ui/UITemplates.h"

#include "engine/scene/GameObject.h"

namespace engine::uitemplates {

// The result is a position in `names`, so their order must match the values the caller maps it to:
// "b" among "a", "b" gives 1.
int Choice(TemplateProps& p, std::string_view key, std::initializer_list<const char*> names, int def) {
    if (!p.Has(key)) {
        p.Ignore(key);
        return def;
    }
    const std::string v = p.String(key);
    int i = 0;
    std::string all;
    for (const char* n : names) {
        if (v == n) return i;
        all += (all.empty() ? "" : ", ") + std::string(n);
        ++i;
    }
    p.Fail("'" + std::string(key) + "' must be one of " + all + " (not '" + v + "')");
    return def;
}

RectOffset Padding(TemplateProps& p, std::string_view key) {
    RectOffset o;
    const nlohmann::json* v = p.Raw(key);
    if (!v) return o;
    if (v->is_number()) {
        const float f = v->get<float>();
        // A single number sets all four sides: 8 gives 8, 8, 8, 8.
        return {f, f, f, f};
    }
    if (v->is_array() && v->size() == 4 && (*v)[0].is_number() && (*v)[1].is_number() && (*v)[2].is_number() &&
        (*v)[3].is_number())
        return {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>(), (*v)[3].get<float>()};
    p.Fail("'" + std::string(key) + "' must be a number or [left, right, top, bottom]");
    return o;
}

TextAnchor Anchor(TemplateProps& p, std::string_view key, TextAnchor def) {
    if (!p.Has(key)) {
        p.Ignore(key);
        return def;
    }
    const std::string v = p.String(key);
    TextAnchor a = def;
    if (!TextAnchorFromName(v, a))
        p.Fail("'" + std::string(key) +
               "' must be upper-left, upper-center, upper-right, middle-left, center, "
               "middle-right, lower-left, lower-center or lower-right (not '" +
               v + "')");
    return a;
}

void Reference(TemplateProps& p, GameObject& go, std::string_view key, std::function<void(Transform*)> apply) {
    if (!p.Has(key)) {
        p.Ignore(key);
        return;
    }
    const std::string path = p.String(key);
    TemplateContext* ctx = &p.context();
    // The place is put into text now because `p` may be gone when the lookup runs; late errors go
    // straight to the context.
    const std::string where = ctx->file + ": " + p.nodePath();
    Ptr<GameObject> self(&go);
    // Strings are captured by value, since `key` is only a view. `ctx` is a plain pointer and must
    // outlive the callback.
    ctx->AfterBuild([ctx, self, path, where, key = std::string(key), apply = std::move(apply)] {
        // The component's object may have been destroyed before the callback runs.
        if (!self) return;
        Transform* t = nullptr;
        if (path == ".")
            t = self->transform();
        else if (!path.empty() && path[0] == '/')
            t = ctx->root ? ctx->root->transform()->Find(path.substr(1)) : nullptr;
        else
            t = self->transform()->Find(path);
        if (!t) {
            ctx->errors.push_back(where + ": '" + key + "' names no node '" + path + "'");
            return;
        }
        apply(t);
    });
}

}  // namespace engine::uitemplates
