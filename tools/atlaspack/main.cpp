// atlaspack: packs sprite PNGs into one atlas page.
//
//   atlaspack --name Game --out DIR [--size 2048] [--padding 2] [--borders FILE] IN.png...
//
// Writes DIR/<name>.png and DIR/<name>.json, the sprite-atlas format the UI reads:
//   { "image": "<name>.png", "width": W, "height": H,
//     "sprites": { "star": { "rect": [x, y, w, h], "border": [l, b, r, t] }, ... } }
// Rectangles are in pixels with y measured from the top of the page. "border" (nine-slice
// insets in pixels: left, bottom, right, top) comes from the optional borders file, a JSON
// object mapping sprite names to [l, b, r, t]. Sprite names are the file names without
// extension. The packing is deterministic for the same inputs (sorted by name, then packed
// tallest first), so the build output is stable.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace fs = std::filesystem;

namespace {
struct Sprite {
    std::string name;
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    int x = 0, y = 0;
};

int Fail(const std::string& msg) {
    std::fprintf(stderr, "atlaspack: %s\n", msg.c_str());
    return 1;
}
}  // namespace

int main(int argc, char** argv) {
    std::string name, outDir, bordersFile;
    int size = 2048, padding = 2;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&](std::string& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--name" && next(name)) continue;
        if (a == "--out" && next(outDir)) continue;
        if (a == "--borders" && next(bordersFile)) continue;
        if (a == "--size" && next(v)) {
            size = std::atoi(v.c_str());
            continue;
        }
        if (a == "--padding" && next(v)) {
            padding = std::atoi(v.c_str());
            continue;
        }
        if (!a.empty() && a[0] == '-') return Fail("unknown option " + a);
        inputs.push_back(a);
    }
    if (name.empty() || outDir.empty() || inputs.empty())
        return Fail("usage: atlaspack --name NAME --out DIR [--size N] [--padding N] [--borders FILE] IN.png...");
    if (size < 64 || size > 8192 || padding < 0 || padding > 64) return Fail("bad --size or --padding");

    nlohmann::json borders = nlohmann::json::object();
    if (!bordersFile.empty()) {
        std::ifstream in(bordersFile);
        borders = nlohmann::json::parse(in, nullptr, false);
        if (!borders.is_object()) return Fail(bordersFile + ": not a JSON object");
    }

    std::vector<Sprite> sprites;
    for (const auto& path : inputs) {
        Sprite s;
        s.name = fs::path(path).stem().string();
        int n = 0;
        unsigned char* data = stbi_load(path.c_str(), &s.w, &s.h, &n, 4);
        if (!data) return Fail(path + ": cannot read PNG (" + stbi_failure_reason() + ")");
        s.rgba.assign(data, data + static_cast<size_t>(s.w) * s.h * 4);
        stbi_image_free(data);
        sprites.push_back(std::move(s));
    }
    std::sort(sprites.begin(), sprites.end(), [](const Sprite& a, const Sprite& b) { return a.name < b.name; });
    for (size_t i = 1; i < sprites.size(); ++i)
        if (sprites[i].name == sprites[i - 1].name) return Fail("two sprites named " + sprites[i].name);

    // Smallest power-of-two page width (up to --size) that holds everything in a square.
    int page = 64;
    std::vector<stbrp_rect> rects;
    for (;; page *= 2) {
        if (page > size) return Fail("sprites do not fit in a " + std::to_string(size) + " page");
        rects.clear();
        for (size_t i = 0; i < sprites.size(); ++i) {
            stbrp_rect r{};
            r.id = static_cast<int>(i);
            r.w = sprites[i].w + padding * 2;
            r.h = sprites[i].h + padding * 2;
            rects.push_back(r);
        }
        std::vector<stbrp_node> nodes(static_cast<size_t>(page));
        stbrp_context ctx;
        stbrp_init_target(&ctx, page, page, nodes.data(), page);
        if (stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size()))) break;
    }

    // The page ends below its lowest sprite (and that sprite's padding): the rows under it
    // would be empty texture memory on every device.
    int height = 1;
    for (const auto& r : rects) height = std::max(height, r.y + r.h);
    std::vector<unsigned char> image(static_cast<size_t>(page) * height * 4, 0);
    nlohmann::ordered_json meta;
    meta["image"] = name + ".png";
    meta["width"] = page;
    meta["height"] = height;
    auto& list = meta["sprites"];
    list = nlohmann::ordered_json::object();
    for (const auto& r : rects) {
        Sprite& s = sprites[static_cast<size_t>(r.id)];
        s.x = r.x + padding;
        s.y = r.y + padding;
        for (int row = 0; row < s.h; ++row)
            std::copy_n(&s.rgba[static_cast<size_t>(row) * s.w * 4], s.w * 4,
                        &image[(static_cast<size_t>(s.y + row) * page + s.x) * 4]);
    }
    for (const auto& s : sprites) {
        nlohmann::ordered_json e = {{"rect", {s.x, s.y, s.w, s.h}}};
        if (borders.contains(s.name)) e["border"] = borders[s.name];
        list[s.name] = e;
    }
    fs::create_directories(outDir);
    const std::string png = (fs::path(outDir) / (name + ".png")).string();
    if (!stbi_write_png(png.c_str(), page, height, 4, image.data(), page * 4)) return Fail("cannot write " + png);
    std::ofstream(fs::path(outDir) / (name + ".json")) << meta.dump(1) << '\n';
    std::printf("atlaspack: %s: %zu sprites on a %dx%d page\n", name.c_str(), sprites.size(), page, height);
    return 0;
}
