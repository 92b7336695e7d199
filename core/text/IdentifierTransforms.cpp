/*
 * Splits text into words and joins them again as camelCase or kebab-case. The UTF-8 input becomes
 * a UTF-16 string, ClusterWalk cuts it into user-perceived characters and gives each a class, and
 * splitWords turns the sequence of classes into ranges of that string. The public functions differ
 * only in how they map case and join these ranges. The ranges and the walk refer to the source
 * string, so it must stay alive and unchanged while they are used.
 */
#include "core/text/TextTransform.h"

#include "core/support/Unicode.h"
#include "core/text/TitleCase.h"

#include <memory>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>

namespace tandle::TextTransform {

namespace {

enum class CharClass { separator, upper, lower, other };

// toUpper changes the string in place, hence the copy. The root locale keeps the result the same
// under any user language, such as Turkish with its dotted and dotless i.
icu::UnicodeString upper(const icu::UnicodeString& s) {
    icu::UnicodeString copy(s);
    return copy.toUpper(icu::Locale::getRoot());
}

icu::UnicodeString lower(const icu::UnicodeString& s) {
    icu::UnicodeString copy(s);
    return copy.toLower(icu::Locale::getRoot());
}

// A character is upper (lower) case when it is cased and equal to its own upper-case
// (lower-case) form; digits and punctuation are neither.
CharClass classifyCodePoint(UChar32 c) {
    if (c < 0x80) {
        if (c >= 'A' && c <= 'Z')
            return CharClass::upper;
        if (c >= 'a' && c <= 'z')
            return CharClass::lower;
        // "_" and "-" separate words only as single ASCII characters; beyond ASCII, only white
        // space does.
        return c == '_' || c == '-' || u_isUWhiteSpace(c) ? CharClass::separator : CharClass::other;
    }
    if (u_isUWhiteSpace(c))
        return CharClass::separator;
    if (u_hasBinaryProperty(c, UCHAR_UPPERCASE))
        return CharClass::upper;
    if (u_hasBinaryProperty(c, UCHAR_LOWERCASE))
        return CharClass::lower;
    // Full mappings differ from the simple ones only for cased characters, handled below.
    if (!u_hasBinaryProperty(c, UCHAR_CASED) && u_toupper(c) == c && u_tolower(c) == c)
        return CharClass::other;
    // What is left includes title-case letters such as U+01C5, whose upper and lower forms both
    // differ from it, so it ends up as other.
    const icu::UnicodeString single(c);
    const bool isUpper = upper(single) == single, isLower = lower(single) == single;
    return isUpper ? CharClass::upper : (isLower ? CharClass::lower : CharClass::other);
}

// Classifies the cluster in [start, end), given in UTF-16 offsets. Most text takes the single code
// point path; longer clusters are compared with their own case mappings.
CharClass classify(const icu::UnicodeString& text, int32_t start, int32_t end) {
    const UChar32 first = text.char32At(start);
    // U16_LENGTH is 2 for a code point above U+FFFF, so a surrogate pair still counts as one code
    // point.
    if (end - start == U16_LENGTH(first))
        return classifyCodePoint(first);
    // A cluster of several code points ("e" and a combining accent, an emoji sequence).
    if (u_isUWhiteSpace(first))
        return CharClass::separator;
    const icu::UnicodeString cluster = text.tempSubStringBetween(start, end);
    const icu::UnicodeString upperForm = upper(cluster), lowerForm = lower(cluster);
    // An uncased cluster equals both of its mappings; without this test an emoji sequence would
    // count as upper case.
    const bool cased = upperForm != cluster || lowerForm != cluster;
    if (cased && upperForm == cluster)
        return CharClass::upper;
    if (cased && lowerForm == cluster)
        return CharClass::lower;
    return CharClass::other;
}

// Walks the user-perceived characters of a text with their classes.
class ClusterWalk {
public:
    // Keeps a reference to the text, so the text must outlive the walk. If ICU can't create the
    // iterator, next() returns false at once and the text yields no words.
    explicit ClusterWalk(const icu::UnicodeString& text) : text_(text) {
        UErrorCode status = U_ZERO_ERROR;
        iterator_.reset(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            iterator_.reset();
        if (iterator_)
            iterator_->setText(text_);
    }

    struct Cluster {
        int32_t start = 0, end = 0;
        CharClass cls = CharClass::other;
    };

    // The next cluster, or false at the end.
    bool next(Cluster& cluster) {
        if (!iterator_ || start_ >= text_.length())
            return false;
        int32_t end = iterator_->next();
        if (end == icu::BreakIterator::DONE)
            end = text_.length();
        // Each cluster starts where the last one ended, so the clusters cover the text without
        // gaps.
        cluster = {start_, end, classify(text_, start_, end)};
        start_ = end;
        return true;
    }

private:
    const icu::UnicodeString& text_;
    std::unique_ptr<icu::BreakIterator> iterator_;
    int32_t start_ = 0;
};

std::string utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// Half-open UTF-16 offsets into the source string.
struct Range {
    int32_t start = 0, end = 0;
};

// The words as ranges of `source`: a word never spans a dropped separator, so it is contiguous.
std::vector<Range> splitWords(const icu::UnicodeString& source) {
    std::vector<Range> list;
    Range current;
    // Counts clusters rather than UTF-16 units, so an accented letter or an emoji adds one.
    std::size_t currentLength = 0;
    // Stores the current word unless it is empty, so repeated separators yield no empty words, and
    // opens the next one at nextStart.
    auto finishWord = [&](int32_t nextStart) {
        if (currentLength > 0)
            list.push_back(current);
        current = {nextStart, nextStart};
        currentLength = 0;
    };
    auto append = [&](const ClusterWalk::Cluster& c) {
        current.end = c.end;
        ++currentLength;
    };

    ClusterWalk walk(source);
    ClusterWalk::Cluster cluster, next;
    CharClass previous = CharClass::separator;
    bool hasCluster = walk.next(cluster);
    while (hasCluster) {
        // Reads one cluster ahead, since the end of a run of capitals shows only from the
        // character after it.
        const bool hasNext = walk.next(next);
        if (cluster.cls == CharClass::separator) {
            // Restarting after the separator leaves it out of both words; the capital case below
            // restarts at the cluster itself, which keeps the letter.
            finishWord(cluster.end);
        } else if (cluster.cls != CharClass::upper) {
            append(cluster);
        } else {
            const bool prevLower = previous == CharClass::lower;
            const bool nextLower = hasNext && next.cls == CharClass::lower;
            // The minimum of two keeps a lone capital with what follows: "ABc" stays one word,
            // while "ABCd" gives "AB" and "Cd". Digits count towards the length, so "utf8Text"
            // splits before "T".
            if (prevLower || (nextLower && currentLength >= 2))
                finishWord(cluster.start);
            append(cluster);
        }
        previous = cluster.cls;
        cluster = next;
        hasCluster = hasNext;
    }
    // The last word has no separator after it, so it is stored here.
    finishWord(source.length());
    return list;
}

icu::UnicodeString toIcu(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

} // namespace

// The words keep the case they have in the text.
std::vector<std::string> words(std::string_view text) {
    const auto source = toIcu(text);
    std::vector<std::string> out;
    for (const auto& word : splitWords(source))
        out.push_back(utf8(source.tempSubStringBetween(word.start, word.end)));
    return out;
}

std::string camelCase(std::string_view text) {
    const auto source = toIcu(text);
    const auto list = splitWords(source);
    icu::UnicodeString result;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto word = source.tempSubStringBetween(list[i].start, list[i].end);
        // The first word is lower-cased as a whole, even when it is an acronym: "HTTP" becomes
        // "http".
        result += i == 0 ? lower(word) : titleCasedWord(word);
    }
    return utf8(result);
}

std::string kebabCase(std::string_view text) {
    const auto source = toIcu(text);
    icu::UnicodeString joined;
    for (const auto& word : splitWords(source)) {
        // Words are never empty, so joined is empty only before the first one and no hyphen leads
        // the result.
        if (!joined.isEmpty())
            joined += u'-';
        joined.append(source, word.start, word.end - word.start);
    }
    // One mapping of the joined words equals mapping each word: "-" gives no case context.
    return utf8(lower(joined));
}

} // namespace tandle::TextTransform
