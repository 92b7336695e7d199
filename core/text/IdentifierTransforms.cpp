#include "core/text/TextTransform.h"

#include "core/support/Unicode.h"
#include "core/text/TitleCase.h"

#include <memory>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>

namespace tandle::TextTransform {

namespace {

enum class CharClass { separator, upper, lower, other };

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
CharClass classify(const icu::UnicodeString& cluster) {
    const UChar32 first = cluster.char32At(0);
    if (cluster == u"_" || cluster == u"-" || u_hasBinaryProperty(first, UCHAR_WHITE_SPACE))
        return CharClass::separator;
    if (first < 0x80 && cluster.length() == 1) {
        if (first >= 'A' && first <= 'Z')
            return CharClass::upper;
        return first >= 'a' && first <= 'z' ? CharClass::lower : CharClass::other;
    }
    const bool single = cluster.countChar32() == 1;
    if (single && u_hasBinaryProperty(first, UCHAR_UPPERCASE))
        return CharClass::upper;
    if (single && u_hasBinaryProperty(first, UCHAR_LOWERCASE))
        return CharClass::lower;
    const icu::UnicodeString upperForm = upper(cluster), lowerForm = lower(cluster);
    const bool cased = (single && u_hasBinaryProperty(first, UCHAR_CASED)) ||
                       upperForm != cluster || lowerForm != cluster;
    if (cased && upperForm == cluster)
        return CharClass::upper;
    if (cased && lowerForm == cluster)
        return CharClass::lower;
    return CharClass::other;
}

// Walks the user-perceived characters of a text with their classes.
class ClusterWalk {
public:
    explicit ClusterWalk(const icu::UnicodeString& text) : text_(text) {
        UErrorCode status = U_ZERO_ERROR;
        iterator_.reset(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            iterator_.reset();
        if (iterator_)
            iterator_->setText(text_);
    }

    // The next cluster, or false at the end.
    bool next(icu::UnicodeString& cluster, CharClass& cls) {
        if (!iterator_ || start_ >= text_.length())
            return false;
        int32_t end = iterator_->following(start_);
        if (end == icu::BreakIterator::DONE)
            end = text_.length();
        cluster = text_.tempSubStringBetween(start_, end);
        cls = classify(cluster);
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

std::vector<icu::UnicodeString> splitWords(std::string_view text) {
    const auto source = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::vector<icu::UnicodeString> list;
    icu::UnicodeString current;
    std::size_t currentLength = 0;
    auto finishWord = [&] {
        if (!current.isEmpty())
            list.push_back(current);
        current.remove();
        currentLength = 0;
    };

    ClusterWalk walk(source);
    icu::UnicodeString cluster, nextCluster;
    CharClass cls{}, nextCls{}, previous = CharClass::separator;
    bool hasCluster = walk.next(cluster, cls);
    while (hasCluster) {
        const bool hasNext = walk.next(nextCluster, nextCls);
        if (cls == CharClass::separator) {
            finishWord();
        } else if (cls != CharClass::upper) {
            current += cluster;
            ++currentLength;
        } else {
            const bool prevLower = previous == CharClass::lower;
            const bool nextLower = hasNext && nextCls == CharClass::lower;
            const bool startsWord = prevLower || (nextLower && currentLength >= 2);
            if (startsWord)
                finishWord();
            current += cluster;
            ++currentLength;
        }
        previous = cls;
        cluster = nextCluster;
        cls = nextCls;
        hasCluster = hasNext;
    }
    finishWord();
    return list;
}

} // namespace

std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    for (const auto& word : splitWords(text))
        out.push_back(utf8(word));
    return out;
}

std::string camelCase(std::string_view text) {
    const auto list = splitWords(text);
    icu::UnicodeString result;
    for (std::size_t i = 0; i < list.size(); ++i)
        result += i == 0 ? lower(list[i]) : titleCasedWord(list[i]);
    return utf8(result);
}

std::string kebabCase(std::string_view text) {
    const auto list = splitWords(text);
    icu::UnicodeString result;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0)
            result += u'-';
        result += lower(list[i]);
    }
    return utf8(result);
}

} // namespace tandle::TextTransform
