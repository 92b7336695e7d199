/*
 * Turns the HTML of a page into a title and ranked lists of image and icon addresses. The body is
 * first accepted as HTML and parsed into a libxml2 tree, then a single walk copies the raw values
 * of interest into a plain struct. Only after the walk are titles cleaned and references resolved,
 * because both the base address and the order of preference depend on the whole document. The
 * lists are filled from the best source to the weakest, so their limits drop the least wanted
 * entries.
 */
#include "core/web/HtmlMetadataExtractor.h"

#include "core/support/Unicode.h"
#include "core/web/Ascii.h"
#include "core/web/WebAddress.h"

#include <libxml/HTMLparser.h>
#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>

namespace tandle::web {

namespace {

// Recovery keeps a tree for malformed markup, the two "no" options for messages silence the
// parser's reports, and NONET forbids it to fetch anything.
constexpr int parseOptions = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                             HTML_PARSE_NONET | HTML_PARSE_COMPACT;

// An apple-touch-icon without "sizes" is drawn at this size by the platforms that ask for it.
constexpr int defaultTouchIconSize = 180;

// Frees the whole tree, so node pointers must not outlive the document; the collected values are
// copies for that reason.
struct DocDeleter {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isAsciiSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isAsciiSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Splits at ASCII white space and lower-cases each piece: " Shortcut ICON" gives "shortcut" and
// "icon".
std::vector<std::string> tokens(std::string_view text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isAsciiSpace(text[i]))
            ++i;
        std::size_t end = i;
        while (end < text.size() && !isAsciiSpace(text[end]))
            ++end;
        if (end > i)
            out.push_back(asciiLowered(text.substr(i, end - i)));
        i = end;
    }
    return out;
}

bool isNamed(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && node->name &&
           xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// libxml2 returns an allocated copy, which must be released with xmlFree. An absent attribute
// gives nothing, while an empty one gives an empty string.
std::optional<std::string> attribute(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value)
        return std::nullopt;
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

std::string textContent(const xmlNode* node) {
    xmlChar* value = xmlNodeGetContent(node);
    if (!value)
        return {};
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// An SVG or MathML <title> names a drawing, not the document.
bool isInsideForeignContent(const xmlNode* node) {
    for (const xmlNode* up = node->parent; up; up = up->parent)
        if (isNamed(up, "svg") || isNamed(up, "math"))
            return true;
    return false;
}

// Gives -1 for an empty text or one with a character other than a digit, which callers tell apart
// from a real size by testing for more than 0.
int number(std::string_view digits) {
    if (digits.empty())
        return -1;
    long value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        value = std::min<long>(value * 10 + (c - '0'), INT_MAX);
    }
    return int(value);
}

// The largest side named in a "sizes" attribute ("16x16 32x32"); 0 when none ("any", absent).
int largestSize(std::string_view sizes) {
    int best = 0;
    for (const std::string& token : tokens(sizes)) {
        const auto x = token.find('x');
        if (x == std::string::npos)
            continue;
        // Tokens are already in lower case, so "32X48" is split as well and yields 48. A token
        // with a missing or malformed side is passed over as a whole.
        const int width = number(std::string_view(token).substr(0, x));
        const int height = number(std::string_view(token).substr(x + 1));
        if (width > 0 && height > 0)
            best = std::max({best, width, height});
    }
    return best;
}

// The size is the largest declared side in pixels, or 0 when an ordinary icon declares none.
struct IconCandidate {
    std::string href;
    int size;
    bool touchIcon;
    std::size_t order;
};

// What the walk collects before any link is resolved: the base may come after the links.
struct Collected {
    // The href of the first base element that has one; a base without href leaves the slot open
    // for a later one.
    std::optional<std::string> base;
    std::optional<std::string> ogTitle;
    std::optional<std::string> twitterTitle;
    std::optional<std::string> documentTitle;
    std::vector<std::string> ogImages;
    std::vector<std::string> twitterImages;
    std::vector<std::string> imageSources;
    std::vector<IconCandidate> icons;
};

// A value that would clean to nothing does not take the slot, so a later tag of the same name can
// still fill it. The raw text is stored and cleaned again in extract.
void setOnce(std::optional<std::string>& slot, std::string value) {
    if (!slot && !HtmlMetadataExtractor::cleanTitle(value).empty())
        slot = std::move(value);
}

// The "name" attribute is read only when "property" is absent, so a tag with both is judged by its
// property alone.
void visitMeta(const xmlNode* node, Collected& found) {
    auto key = attribute(node, "property");
    if (!key)
        key = attribute(node, "name");
    const auto content = attribute(node, "content");
    if (!key || !content)
        return;
    const std::string name = asciiLowered(trimmed(*key));
    if (name == "og:title")
        setOnce(found.ogTitle, *content);
    else if (name == "twitter:title")
        setOnce(found.twitterTitle, *content);
    else if (name == "og:image" || name == "og:image:url" || name == "og:image:secure_url")
        found.ogImages.push_back(*content);
    else if (name == "twitter:image" || name == "twitter:image:src")
        found.twitterImages.push_back(*content);
}

// "rel" is a list of tokens, so one link can be recorded both as an image source and as an icon.
void visitLink(const xmlNode* node, Collected& found) {
    const auto rel = attribute(node, "rel");
    const auto href = attribute(node, "href");
    if (!rel || !href)
        return;
    bool icon = false, touch = false, imageSource = false;
    for (const std::string& token : tokens(*rel)) {
        icon = icon || token == "icon";
        touch = touch || token == "apple-touch-icon" || token == "apple-touch-icon-precomposed";
        imageSource = imageSource || token == "image_src";
    }
    if (imageSource)
        found.imageSources.push_back(*href);
    if (icon || touch) {
        // A touch icon without a usable size ranks as 180, below a declared 192 and above a
        // declared 32. A plain icon without one stays at 0 and sorts last.
        int size = largestSize(attribute(node, "sizes").value_or(""));
        if (size == 0 && touch)
            size = defaultTouchIconSize;
        found.icons.push_back({*href, size, touch, found.icons.size()});
    }
}

Collected collect(xmlDocPtr doc) {
    Collected found;
    xmlNode* node = doc->children;
    while (node) {
        if (node->type == XML_ELEMENT_NODE) {
            if (isNamed(node, "meta"))
                visitMeta(node, found);
            else if (isNamed(node, "link"))
                visitLink(node, found);
            else if (isNamed(node, "base") && !found.base)
                found.base = attribute(node, "href");
            else if (isNamed(node, "title") && !found.documentTitle &&
                     !isInsideForeignContent(node))
                found.documentTitle = textContent(node);
        }
        // Depth-first without recursion: deep documents cannot exhaust the stack.
        if (node->children && node->type == XML_ELEMENT_NODE) {
            node = node->children;
            continue;
        }
        // Climbs until an ancestor has a next sibling. Reaching the document node means that the
        // tree is done, and the null ends the outer loop.
        while (node && !node->next)
            node = node->parent == reinterpret_cast<xmlNode*>(doc) ? nullptr : node->parent;
        if (node)
            node = node->next;
    }
    return found;
}

// Callers pass the same list several times, so the limit and the duplicate check cover what
// earlier sources added. References that do not resolve use up no place.
void appendResolved(std::vector<std::string>& out, const std::vector<std::string>& references,
                    const std::string& base, std::size_t limit) {
    for (const std::string& reference : references) {
        if (out.size() >= limit)
            return;
        if (auto address = resolveHttpAddress(reference, base);
            address && std::find(out.begin(), out.end(), *address) == out.end())
            out.push_back(std::move(*address));
    }
}

xmlDocPtr parse(std::string_view body, std::string_view contentType, const std::string& url) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });
    std::string charset = HtmlMetadataExtractor::charsetOf(contentType);
    if (!charset.empty()) {
        // An unknown charset is left to the parser's own detection rather than failing the page.
        xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(charset.c_str());
        if (!handler)
            charset.clear();
        else
            xmlCharEncCloseFunc(handler);
    }
    // The parser takes its length as an int, so a larger body is cut to INT_MAX bytes.
    const int size = int(std::min<std::size_t>(body.size(), INT_MAX));
    return htmlReadMemory(body.data(), size, url.c_str(),
                          charset.empty() ? nullptr : charset.c_str(), parseOptions);
}

} // namespace

// A given type decides alone, whatever the body holds; "Text/HTML; charset=utf-8" is compared as
// "text/html". The body is looked at only when the type is empty.
bool HtmlMetadataExtractor::isHtml(std::string_view contentType, std::string_view body) {
    const std::string type = asciiLowered(trimmed(contentType.substr(0, contentType.find(';'))));
    if (!type.empty())
        return type == "text/html" || type == "application/xhtml+xml";
    // The byte order mark is not white space, so it would hide the "<" from the test below.
    if (body.substr(0, 3) == "\xEF\xBB\xBF")
        body.remove_prefix(3);
    body = trimmed(body.substr(0, 1024));
    return !body.empty() && body.front() == '<';
}

// Walks the parameters from one semicolon to the next. For a parameter written Charset="UTF-8" the
// name matches in any case, the quotes are dropped, and "utf-8" is returned. The first charset
// parameter wins.
std::string HtmlMetadataExtractor::charsetOf(std::string_view contentType) {
    std::size_t from = contentType.find(';');
    while (from != std::string_view::npos) {
        const std::size_t to = contentType.find(';', from + 1);
        const std::string_view parameter = trimmed(
            contentType.substr(from + 1, to == std::string_view::npos ? to : to - from - 1));
        const auto equals = parameter.find('=');
        if (equals != std::string_view::npos &&
            asciiLowered(trimmed(parameter.substr(0, equals))) == "charset") {
            std::string_view value = trimmed(parameter.substr(equals + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            return asciiLowered(value);
        }
        from = to;
    }
    return {};
}

std::string HtmlMetadataExtractor::cleanTitle(std::string_view text) {
    const std::string valid = unicode::sanitizeUtf8(text);
    std::string out;
    out.reserve(std::min(valid.size(), maxTitleBytes));
    bool pendingSpace = false;
    for (const char c : valid) {
        const auto byte = static_cast<unsigned char>(c);
        // Control characters count as white space: a title is one line.
        if (isAsciiSpace(c) || byte < 0x20 || byte == 0x7F) {
            // The space is only noted here and written before the next visible character, so runs
            // shrink to one space and neither end gets any.
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace)
            out += ' ';
        pendingSpace = false;
        out += c;
    }
    if (out.size() > maxTitleBytes) {
        // out[cut] is the first byte to be dropped. If it continues a character, the cut moves
        // back to that character's first byte: after 2047 ASCII bytes, a two-byte letter is
        // dropped whole and 2047 bytes remain.
        std::size_t cut = maxTitleBytes;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out.resize(cut);
        // The cut can fall right after a space between words.
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
    }
    return out;
}

PageMetadata HtmlMetadataExtractor::extract(std::string_view body, std::string_view contentType,
                                            std::string_view pageUrl) {
    PageMetadata page;
    const std::string url(pageUrl);
    if (!isHtml(contentType, body) || !isHttpAddress(url))
        return page;
    const std::unique_ptr<xmlDoc, DocDeleter> doc(parse(body, contentType, url));
    // If parsing gives no document, this stays empty and the page still gets the conventional icon
    // below.
    Collected found;
    if (doc)
        found = collect(doc.get());

    // Open Graph comes before Twitter, and the title element last. The title element was stored
    // unchecked, so it may still clean to nothing and leave the page without a title.
    for (const auto* candidate : {&found.ogTitle, &found.twitterTitle, &found.documentTitle}) {
        if (!*candidate)
            continue;
        if (std::string title = cleanTitle(**candidate); !title.empty()) {
            page.title = std::move(title);
            break;
        }
    }

    // A relative base is resolved against the page's address; one that does not give an http(s)
    // address is ignored.
    std::string base = url;
    if (found.base)
        if (auto resolved = resolveHttpAddress(*found.base, url))
            base = std::move(*resolved);

    appendResolved(page.imageUrls, found.ogImages, base, maxImageUrls);
    appendResolved(page.imageUrls, found.twitterImages, base, maxImageUrls);
    appendResolved(page.imageUrls, found.imageSources, base, maxImageUrls);

    std::stable_sort(found.icons.begin(), found.icons.end(),
                     [](const IconCandidate& a, const IconCandidate& b) {
                         // Sizes 32, 192 and an unsized touch icon order as 192, 180, 32. At equal
                         // size the touch icon leads, and remaining ties keep document order
                         // because the sort is stable.
                         if (a.size != b.size)
                             return a.size > b.size;
                         return a.touchIcon && !b.touchIcon;
                     });
    std::vector<std::string> iconReferences;
    for (const IconCandidate& icon : found.icons)
        iconReferences.push_back(icon.href);
    appendResolved(page.iconUrls, iconReferences, base, maxIconUrls);
    // The conventional icon sits at the final origin, whatever the base says.
    const std::string favicon = originOf(url) + "/favicon.ico";
    // Added beyond the limit, so the list can hold maxIconUrls + 1 = 7 addresses; an icon already
    // linked at this address is not repeated.
    if (std::find(page.iconUrls.begin(), page.iconUrls.end(), favicon) == page.iconUrls.end())
        page.iconUrls.push_back(favicon);
    return page;
}

} // namespace tandle::web
