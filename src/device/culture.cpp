#include "device/culture.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>
#include <utility>

#include <spdlog/spdlog.h>
#include <unicode/datefmt.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "device/log_text.hpp"

namespace raft::device {

namespace {

namespace number = icu::number;

// Counters ask for 0 or 1 decimals every frame; anything up to this many gets a ready
// formatter, more is built on the spot.
constexpr int kCachedFractionDigits = 6;
// A double carries about 17 significant digits, so more decimals than this only add zeros.
constexpr int kMaxFractionDigits = 20;

constexpr char16_t kNarrowNoBreakSpace = u'\u202F';
constexpr char16_t kNoBreakSpace = u'\u00A0';

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

icu::UnicodeString fromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

// Date-time text is stored in saves and read by QA scripts, so the separators the
// pattern puts between fields are plain spaces where CLDR has no-break ones (en has
// U+202F before AM/PM). Texts written before that, or by hand, may still carry U+202F.
// The field values themselves are left as ICU writes them ("p.\u00A0m." in es), because
// ICU only reads them back that way.
void plainSpaceSeparators(icu::UnicodeString& pattern) {
    pattern.findAndReplace(icu::UnicodeString(kNarrowNoBreakSpace), icu::UnicodeString(u' '));
    pattern.findAndReplace(icu::UnicodeString(kNoBreakSpace), icu::UnicodeString(u' '));
}

void plainNarrowSpaces(icu::UnicodeString& text) {
    text.findAndReplace(icu::UnicodeString(kNarrowNoBreakSpace), icu::UnicodeString(u' '));
}

// "M/d/yy" becomes "M/d/yyyy": a two-digit year is ambiguous once the save is a few
// decades old, and "y" alone pads nothing. Quoted literal text is left alone.
icu::UnicodeString withFourDigitYear(const icu::UnicodeString& pattern) {
    icu::UnicodeString out;
    bool quoted = false;
    for (std::int32_t i = 0; i < pattern.length();) {
        const char16_t c = pattern.charAt(i);
        if (c == u'\'') {
            quoted = !quoted;
        } else if (c == u'y' && !quoted) {
            while (i < pattern.length() && pattern.charAt(i) == u'y') {
                ++i;
            }
            out.append(u"yyyy", 4);
            continue;
        }
        out.append(c);
        ++i;
    }
    return out;
}

std::optional<icu::UnicodeString> patternOf(icu::DateFormat* format) {
    std::unique_ptr<icu::DateFormat> owned(format);
    const auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(owned.get());
    if (simple == nullptr) {
        return std::nullopt;
    }
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    return pattern;
}

// Base names (with likely subtags added, so "de-DE" and "de-Latn-DE" agree) of every
// locale ICU has data for.
const std::unordered_set<std::string>& availableLocales() {
    static const std::unordered_set<std::string> names = [] {
        std::unordered_set<std::string> out;
        std::int32_t count = 0;
        const icu::Locale* locales = icu::Locale::getAvailableLocales(count);
        for (std::int32_t i = 0; i < count; ++i) {
            icu::Locale maximized(locales[i]);
            UErrorCode status = U_ZERO_ERROR;
            maximized.addLikelySubtags(status);
            out.emplace(U_SUCCESS(status) ? maximized.getBaseName() : locales[i].getBaseName());
        }
        return out;
    }();
    return names;
}

bool hasData(const icu::Locale& locale) {
    if (locale.isBogus() || *locale.getLanguage() == '\0') {
        return false;
    }
    icu::Locale maximized(locale);
    UErrorCode status = U_ZERO_ERROR;
    maximized.addLikelySubtags(status);
    return U_SUCCESS(status) && availableLocales().contains(maximized.getBaseName());
}

// "de_DE.UTF-8@euro" is "de_DE"; the C locale ("C", "C.UTF-8", "POSIX") is plain en-US;
// nullopt for a variable that is unset or empty, which leaves the choice to the next one.
std::optional<std::string> cultureFromVariable(const char* variable) {
    const char* raw = std::getenv(variable);
    if (raw == nullptr) {
        return std::nullopt;
    }
    std::string value(raw);
    value = value.substr(0, value.find_first_of(".@"));
    if (value.empty()) {
        return std::nullopt;
    }
    if (value == "C" || value == "POSIX") {
        return "en-US";
    }
    return value;
}

}  // namespace

struct Culture::Impl {
    icu::Locale locale;
    std::string name;
    // Reads numbers; also the source of the formatters, so both agree on the separators.
    std::unique_ptr<icu::DecimalFormat> numberParser;
    number::LocalizedNumberFormatter numberBase;
    std::array<number::LocalizedNumberFormatter, kCachedFractionDigits + 1> numberFormats;
    std::unique_ptr<icu::SimpleDateFormat> dateTimeFormat;
    // The range of DateTime in ICU's milliseconds, so a parsed far-off year cannot overflow.
    double earliestMillis = 0.0;
    double latestMillis = 0.0;

    Impl() = default;
    Impl(const Impl& other)
        : locale(other.locale),
          name(other.name),
          numberParser(other.numberParser->clone()),
          numberBase(other.numberBase),
          numberFormats(other.numberFormats),
          dateTimeFormat(other.dateTimeFormat->clone()),
          earliestMillis(other.earliestMillis),
          latestMillis(other.latestMillis) {}
    Impl& operator=(const Impl&) = delete;

    static std::unique_ptr<Impl> create(const icu::Locale& locale);
    bool initNumbers();
    bool initDateTime();
    std::string format(UDate millis) const;
};

std::unique_ptr<Culture::Impl> Culture::Impl::create(const icu::Locale& locale) {
    auto impl = std::make_unique<Impl>();
    impl->locale = locale;
    UErrorCode status = U_ZERO_ERROR;
    impl->name = locale.toLanguageTag<std::string>(status);
    if (U_FAILURE(status) || !impl->initNumbers() || !impl->initDateTime()) {
        spdlog::error("culture {}: ICU could not set up its formats", locale.getName());
        return nullptr;
    }
    // Whole seconds, as the text keeps them: a multiple of 1000 this size is exact as a
    // double, so a parsed value inside the bounds converts back without overflow.
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    impl->earliestMillis = static_cast<double>(
        milliseconds(std::chrono::ceil<seconds>(DateTime::duration::min())).count());
    impl->latestMillis = static_cast<double>(
        milliseconds(std::chrono::floor<seconds>(DateTime::duration::max())).count());
    return impl;
}

bool Culture::Impl::initNumbers() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> general(
        icu::NumberFormat::createInstance(locale, UNUM_DECIMAL, status));
    auto* decimal = dynamic_cast<icu::DecimalFormat*>(general.get());
    if (U_FAILURE(status) || decimal == nullptr) {
        return false;
    }
    general.release();
    numberParser.reset(decimal);
    // Groups of three everywhere, also from 1,000 in locales that group only from 10,000
    // and in those with 2-digit groups above the thousands: the game's counters line up.
    numberParser->setGroupingUsed(true);
    numberParser->setGroupingSize(3);
    numberParser->setSecondaryGroupingSize(3);
    numberParser->setMinimumGroupingDigits(1);
    numberParser->setLenient(false);

    const number::LocalizedNumberFormatter* grouped = numberParser->toNumberFormatter(status);
    if (U_FAILURE(status) || grouped == nullptr) {
        return false;
    }
    // HALFUP is ICU's halves-away-from-zero. A value that rounds to zero shows no minus
    // sign: "-0.0" on a counter only looks like a fault.
    numberBase = grouped->roundingMode(UNUM_ROUND_HALFUP).sign(UNUM_SIGN_NEGATIVE);
    for (int digits = 0; digits <= kCachedFractionDigits; ++digits) {
        numberFormats[static_cast<std::size_t>(digits)] =
            numberBase.precision(number::Precision::fixedFraction(digits));
    }
    return true;
}

bool Culture::Impl::initDateTime() {
    const auto date =
        patternOf(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
    const auto time =
        patternOf(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale));
    if (!date || !time) {
        return false;
    }
    icu::UnicodeString pattern = withFourDigitYear(*date);
    pattern.append(u' ').append(*time);
    plainSpaceSeparators(pattern);

    UErrorCode status = U_ZERO_ERROR;
    dateTimeFormat = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status)) {
        return false;
    }
    dateTimeFormat->setLenient(false);
    // The zone is read from TZ (or the system) now, not cached process-wide by ICU, so a
    // culture made after the zone changes uses the new one.
    dateTimeFormat->adoptTimeZone(icu::TimeZone::detectHostTimeZone());
    return true;
}

std::string Culture::Impl::format(UDate millis) const {
    icu::UnicodeString text;
    dateTimeFormat->format(millis, text);
    return toUtf8(text);
}

Culture::Culture(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Culture::Culture(const Culture& other)
    : impl_(other.impl_ ? std::make_unique<Impl>(*other.impl_) : nullptr) {}

Culture& Culture::operator=(const Culture& other) {
    if (this != &other) {
        impl_ = other.impl_ ? std::make_unique<Impl>(*other.impl_) : nullptr;
    }
    return *this;
}

Culture::Culture(Culture&&) noexcept = default;
Culture& Culture::operator=(Culture&&) noexcept = default;
Culture::~Culture() = default;

std::optional<std::string> Culture::environmentName() {
    std::optional<std::string> wanted = cultureFromVariable("LC_ALL");
    return wanted ? wanted : cultureFromVariable("LANG");
}

Culture Culture::fromEnvironment() {
    const std::optional<std::string> wanted = environmentName();
    if (!wanted) {
        return invariantEnglish();
    }
    if (auto culture = named(*wanted)) {
        return std::move(*culture);
    }
    spdlog::warn("culture '{}' from the environment is unknown; using en-US",
                 device::printable(*wanted));
    return invariantEnglish();
}

std::optional<Culture> Culture::named(std::string_view name) {
    if (name.empty()) {
        return std::nullopt;
    }
    std::string tag(name);
    std::replace(tag.begin(), tag.end(), '_', '-');
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
    if (U_FAILURE(status) || !hasData(locale)) {
        return std::nullopt;
    }
    auto impl = Impl::create(locale);
    if (!impl) {
        return std::nullopt;
    }
    return Culture(std::move(impl));
}

Culture Culture::invariantEnglish() {
    auto impl = Impl::create(icu::Locale::getUS());
    if (!impl) {
        // Without en-US the ICU data is missing altogether; nothing could be shown.
        spdlog::critical("ICU has no data for en-US; the ICU installation is broken");
        std::abort();
    }
    return Culture(std::move(impl));
}

const std::string& Culture::name() const {
    return impl_->name;
}

std::string Culture::formatNumber(double value, int fractionDigits) const {
    const int digits = std::clamp(fractionDigits, 0, kMaxFractionDigits);
    UErrorCode status = U_ZERO_ERROR;
    std::string text;
    auto write = [&](const number::LocalizedNumberFormatter& formatter) {
        // The formatted value owns the characters toTempString points at, so it has to
        // live until they are converted.
        const number::FormattedNumber formatted = formatter.formatDouble(value, status);
        formatted.toTempString(status).toUTF8String(text);
    };
    if (digits <= kCachedFractionDigits) {
        write(impl_->numberFormats[static_cast<std::size_t>(digits)]);
    } else {
        write(impl_->numberBase.precision(number::Precision::fixedFraction(digits)));
    }
    if (U_FAILURE(status)) {
        spdlog::warn("culture {}: could not format {}: {}", impl_->name, value,
                     u_errorName(status));
        char fallback[400];
        std::snprintf(fallback, sizeof fallback, "%.*f", digits, value);
        return fallback;
    }
    return text;
}

std::optional<double> Culture::parseNumber(std::string_view text) const {
    if (text.empty()) {
        return std::nullopt;
    }
    const icu::UnicodeString input = fromUtf8(text);
    icu::Formattable result;
    icu::ParsePosition position(0);
    impl_->numberParser->parse(input, result, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    const double value = result.getDouble(status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return value;
}

std::string Culture::formatDateTime(DateTime moment) const {
    const auto millis =
        std::chrono::floor<std::chrono::milliseconds>(moment.time_since_epoch()).count();
    return impl_->format(static_cast<UDate>(millis));
}

std::optional<DateTime> Culture::parseDateTime(std::string_view text) const {
    if (text.empty()) {
        return std::nullopt;
    }
    icu::UnicodeString input = fromUtf8(text);
    plainNarrowSpaces(input);
    icu::ParsePosition position(0);
    const UDate millis = impl_->dateTimeFormat->parse(input, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) {
        return std::nullopt;
    }
    if (!(millis >= impl_->earliestMillis && millis <= impl_->latestMillis)) {
        return std::nullopt;
    }
    // ICU's strict mode still takes "26" for the year 26, "pm" for "PM" and runs of
    // spaces; only text that this culture writes the same way back is ours.
    icu::UnicodeString again;
    impl_->dateTimeFormat->format(millis, again);
    if (again != input) {
        return std::nullopt;
    }
    return DateTime(std::chrono::milliseconds(static_cast<std::int64_t>(millis)));
}

}  // namespace raft::device
