/*
 * Finds pictures for a search term and downloads the chosen one. A search looks in the cache,
 * otherwise sends one request and hands the body to readAnswer(), which turns each page into a
 * candidate, scores it and sorts the best to the front; only an answer that could be read is
 * cached. Searches and downloads are coroutines that may wake up while the service is being
 * destroyed, so after each wait they check the service and the reply before touching either.
 * Failures on the way end as an empty result.
 */
#include "image_search_service.h"

#include "models/record_json.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Compared as substrings of the lower-cased title, so entries here must be lower-case. Overlapping
// entries add up: a title with "flagge" also contains "flag" and loses 25 points twice.
const QStringList kUnwanted{u"map"_s,      u"karte"_s,    u"coat of arms"_s, u"wappen"_s,
                            u"flag"_s,     u"flagge"_s,   u"seal"_s,         u"logo"_s,
                            u"icon"_s,     u"timeline"_s, u"location"_s,     u"blank"_s,
                            u"template"_s, u"stub"_s,     u"disambig"_s};
// Overlaps count here too: "diagramm" also contains "diagram" and earns 14 points twice.
const QStringList kSchematic{
    u"diagram"_s, u"diagramm"_s, u"schema"_s,        u"scheme"_s,      u"schematic"_s,
    u"labeled"_s, u"labelled"_s, u"beschriftet"_s,   u"structure"_s,   u"aufbau"_s,
    u"model"_s,   u"modell"_s,   u"cross section"_s, u"querschnitt"_s, u"illustration"_s,
    u"chart"_s,   u"graph"_s,    u"anatomy"_s,       u"cycle"_s,       u"kreislauf"_s};
const QStringList kNotAPhoto{u"diagram"_s, u"chart"_s, u"graph"_s, u"schematic"_s};
// Looked for anywhere in the address, not just at its end. "heart.svg.png" passes, while
// "heart.svg" does not.
const QStringList kRasterKinds{u".jpg"_s, u".jpeg"_s, u".png"_s, u".gif"_s, u".webp"_s};

// The keys of one object nested in a JSON text, in the order they are written. QJsonObject
// sorts its keys, and candidates of equal score keep the order of the answer. The text has
// been parsed before, so it is valid JSON.
class KeyOrder
{
public:
    // Keeps a reference to `text`, which must outlive this object.
    explicit KeyOrder(const QByteArray &text) : m_text(text) {}

    /// The keys of the object at `path` (keys of nested objects from the top), or none.
    std::optional<QStringList> keysAt(const QStringList &path)
    {
        m_at = 0;
        // Each successful step leaves the cursor on the value of the key found, which is where the
        // next step begins its walk.
        for (const QString &step : path) {
            if (!enter(step))
                return std::nullopt;
        }
        return keysHere();
    }

private:
    // Past the end this gives a NUL, which matches none of the characters the callers compare it
    // with, so cut-off text ends a walk without a bounds check.
    char peek() const { return m_at < m_text.size() ? m_text.at(m_at) : '\0'; }

    void space()
    {
        while (m_at < m_text.size() && QByteArrayView(" \t\r\n").contains(m_text.at(m_at)))
            ++m_at;
    }

    // The string at the cursor, quotes included; the cursor moves past it.
    QByteArray rawString()
    {
        // The cursor must stand on the opening quote. The character after a backslash is skipped
        // unseen, so the inner quote in "a\"b" does not end the string.
        const qsizetype start = m_at++;
        while (m_at < m_text.size()) {
            const char c = m_text.at(m_at++);
            if (c == '\\')
                ++m_at;
            else if (c == '"')
                break;
        }
        return m_text.mid(start, m_at - start);
    }

    static QString decode(const QByteArray &raw)
    {
        // Wrapped in an array because the parser expects an array or object at the top. Decoding
        // resolves escapes, so the keys equal those QJsonObject holds for the same text.
        return QJsonDocument::fromJson('[' + raw + ']').array().at(0).toString();
    }

    void skipValue()
    {
        space();
        const char c = peek();
        if (c == '"') {
            rawString();
        } else if (c == '{' || c == '[') {
            // Both bracket kinds share one counter, which suffices for valid JSON: [{}] runs 1, 2,
            // 1, 0. Strings are passed over whole, so a brace inside one is not counted.
            int depth = 0;
            do {
                const char d = peek();
                if (d == '"') {
                    rawString();
                    continue;
                }
                if (d == '{' || d == '[')
                    ++depth;
                else if (d == '}' || d == ']')
                    --depth;
                ++m_at;
            } while (depth > 0 && m_at < m_text.size());
        } else {
            // A number, true, false or null ends at a comma, a closing bracket or white space; the
            // cursor stays on that character for walk() to judge.
            while (m_at < m_text.size() && !QByteArrayView(",}] \t\r\n").contains(peek()))
                ++m_at;
        }
    }

    // Walks the object at the cursor, calling `member` with each key while the cursor stands
    // on its value; `member` returns true to stop there.
    template<typename Member> bool walk(Member member)
    {
        space();
        if (peek() != '{')
            return false;
        ++m_at;
        for (;;) {
            space();
            if (peek() != '"')
                return false;
            const QString key = decode(rawString());
            space();
            ++m_at; // the colon
            space();
            // `member` must leave the cursor alone: skipValue() starts from the value it was
            // called on.
            if (member(key))
                return true;
            skipValue();
            space();
            if (peek() != ',')
                return false;
            ++m_at;
        }
    }

    bool enter(const QString &wanted)
    {
        return walk([&wanted](const QString &key) { return key == wanted; });
    }

    QStringList keysHere()
    {
        QStringList keys;
        // Returning false each time keeps the walk going to the last key. A value that is not an
        // object gives an empty list.
        walk([&keys](const QString &key) {
            keys.append(key);
            return false;
        });
        return keys;
    }

    const QByteArray &m_text;
    qsizetype m_at = 0;
};

bool containsAny(const QString &text, std::initializer_list<QString> parts)
{
    return std::any_of(parts.begin(), parts.end(),
                       [&text](const QString &part) { return text.contains(part); });
}

} // namespace

const QString ImageSearchService::kDefaultBaseUrl = u"https://commons.wikimedia.org"_s;
const QByteArray ImageSearchService::kUserAgent =
    QByteArrayLiteral("MorvikLearning/1.0 (Lern-App; Kontakt über die App)");

QString LessonImage::credit() const
{
    QStringList parts;
    if (!artist.isEmpty())
        parts.append(artist);
    if (!license.isEmpty())
        parts.append(license);
    return parts.join(u" · "_s);
}

ImageSearchService::ImageSearchService(const QUrl &baseUrl, QObject *parent)
    : QObject(parent), m_base(baseUrl)
{
    // Replies stay with the manager until search() or fetch() releases them, so a body can be read
    // after the wait and the destructor can find what is still running.
    m_network.setAutoDeleteReplies(false);
}

ImageSearchService::~ImageSearchService()
{
    // Ended here, while the service is whole, so that their searches end too (with nothing)
    // rather than wait forever or wake up in a half-gone service. The wake-up of an awaited
    // reply is a posted call to it, delivered before the replies go with the network manager.
    m_closing = true;
    const QList<QNetworkReply *> running = m_network.findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : running) {
        // The abort finishes the reply, and the next line delivers its queued calls at once. A
        // search woken this way sees `m_closing` and returns before it uses the service; the
        // QPointer alone would not tell, as it is cleared only later, in the QObject destructor.
        reply->abort();
        QCoreApplication::sendPostedEvents(reply, QEvent::MetaCall);
    }
}

void ImageSearchService::setBaseUrl(const QUrl &baseUrl)
{
    // Cache keys do not hold the address, so a real change must empty the cache, while setting the
    // same address again keeps it.
    if (baseUrl == m_base)
        return;
    m_base = baseUrl;
    m_cache.clear();
}

QString ImageSearchService::cacheKey(const QString &query, bool diagram)
{
    // "Heart" and "heart" share the entry "heart|8|false". Spaces are kept, so " heart" has its
    // own.
    return query.toLower() + u'|' + QString::number(kCandidates) + u'|' +
           (diagram ? u"true"_s : u"false"_s);
}

QUrl ImageSearchService::requestUrl(const QUrl &base, const QString &query)
{
    QUrl url = base;
    QString path = base.path();
    // Avoids a double slash: a base path "/wiki/" becomes "/wiki/w/api.php", and a bare "/"
    // becomes "/w/api.php".
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + u"/w/api.php"_s);
    // Running the search as a generator brings the hits and their picture data in one answer,
    // under `query.pages`, where readAnswer() looks.
    const std::pair<const char *, QString> parameters[] = {
        {"action", u"query"_s},
        {"generator", u"search"_s},
        {"gsrsearch", query},
        {"gsrnamespace", u"6"_s},
        {"gsrlimit", QString::number(kCandidates)},
        {"prop", u"imageinfo"_s},
        {"iiprop", u"url|extmetadata"_s},
        {"iiurlwidth", u"800"_s},
        {"format", u"json"_s},
        {"origin", u"*"_s},
    };
    // Every value percent-encoded on its own: a query holding "&" or "=" stays one parameter.
    QByteArray text;
    for (const auto &[name, value] : parameters) {
        if (!text.isEmpty())
            text += '&';
        text += QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
    }
    // The text is already encoded, and strict mode takes it as it is, without the repairs of the
    // tolerant default.
    url.setQuery(QString::fromLatin1(text), QUrl::StrictMode);
    return url;
}

QCoro::Task<QList<LessonImage>> ImageSearchService::search(QString query, bool diagram)
{
    const QString key = cacheKey(query, diagram);
    // A cached list may be empty: an answer whose pages held no usable picture counts as a result
    // and is not asked for again.
    if (const auto hit = m_cache.constFind(key); hit != m_cache.cend())
        co_return *hit;
    if (query.trimmed().isEmpty())
        co_return QList<LessonImage>();

    const QPointer<ImageSearchService> self(this);
    try {
        QNetworkRequest request(requestUrl(m_base, query));
        request.setRawHeader("User-Agent", kUserAgent);
        const QPointer<QNetworkReply> reply(m_network.get(request));
        // Limits the whole request, not just a pause in it. With the reply as context the timer is
        // dropped if the reply goes first, and aborting a finished reply does nothing.
        QTimer::singleShot(m_timeLimitMs, reply.get(), &QNetworkReply::abort);
        co_await qCoro(reply.get()).waitForFinished();
        // Gone with the service: nothing to keep and nobody to tell.
        if (!alive(self) || !reply)
            co_return QList<LessonImage>();
        // Deletion waits for the event loop, so the reply can still be read below; there must be
        // no further await before that.
        reply->deleteLater();
        // Only the status is checked here; a 200 answer broken off midway fails to parse in
        // readAnswer() and so is not cached either.
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
            co_return QList<LessonImage>();
        const std::optional<QList<LessonImage>> found =
            readAnswer(reply->readAll(), query, diagram);
        if (!found)
            co_return QList<LessonImage>();
        m_cache.insert(key, *found);
        co_return *found;
    } catch (...) {
        // A picture is an extra: whatever failed, the screen shows none and tries next time.
        co_return QList<LessonImage>();
    }
}

QCoro::Task<std::optional<LessonImage>> ImageSearchService::first(QString query)
{
    // Ranks for a photograph, and shares its cache entry with search(query, false).
    const QList<LessonImage> found = co_await search(query, false);
    if (found.isEmpty())
        co_return std::nullopt;
    co_return found.first();
}

QCoro::Task<QByteArray> ImageSearchService::fetch(QUrl url)
{
    if (!url.isValid() || url.isRelative())
        co_return QByteArray();
    const QPointer<ImageSearchService> self(this);
    try {
        QNetworkRequest request(url);
        request.setRawHeader("User-Agent", kUserAgent);
        // Unlike the timer in search(), this ends a transfer only when no data moves for that
        // long, so a slow but steady download may take longer.
        request.setTransferTimeout(m_timeLimitMs);
        const QPointer<QNetworkReply> reply(m_network.get(request));
        connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                [r = reply.get()](qint64 received, qint64 total) {
                    // `total` is -1 while the size is unknown, so the bytes received are checked
                    // too. A file of exactly 26,214,400 bytes still passes.
                    if (received > kMaxPictureBytes || total > kMaxPictureBytes)
                        r->abort();
                });
        co_await qCoro(reply.get()).waitForFinished();
        if (!alive(self) || !reply)
            co_return QByteArray();
        reply->deleteLater();
        // Both checks are needed: a transfer aborted halfway may already carry status 200.
        if (reply->error() != QNetworkReply::NoError ||
            reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
            co_return QByteArray();
        QByteArray bytes = reply->readAll();
        // Holds the limit for the bytes really read, whatever progress was reported before.
        if (bytes.size() > kMaxPictureBytes)
            co_return QByteArray();
        co_return bytes;
    } catch (...) {
        // As with the search: a picture that cannot be had is simply not shown.
        co_return QByteArray();
    }
}

std::optional<QList<LessonImage>> ImageSearchService::readAnswer(const QByteArray &body,
                                                                 const QString &query, bool diagram)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    // Without `query.pages` as an object there is no result at all, which search() does not cache;
    // pages without a usable picture give an empty list, which it does.
    const QJsonValue queryPart = doc.object().value(u"query"_s);
    const QJsonValue pagesPart = queryPart.toObject().value(u"pages"_s);
    if (!queryPart.isObject() || !pagesPart.isObject())
        return std::nullopt;
    const QJsonObject pages = pagesPart.toObject();

    // QJsonObject would sort the page keys as text, "100" before "90", even if the answer has "90"
    // first.
    QStringList order = KeyOrder(body).keysAt({u"query"_s, u"pages"_s}).value_or(QStringList());
    order.removeDuplicates();
    // Should the scan miss a key, the sorted keys are used instead, so a page may lose its place
    // but is not lost.
    if (order.size() != pages.size())
        order = pages.keys();
    QList<LessonImage> found;
    for (const QString &pageKey : std::as_const(order)) {
        if (const std::optional<LessonImage> image = parsePage(pages.value(pageKey)))
            found.append(*image);
    }
    QList<std::pair<int, LessonImage>> ranked;
    for (const LessonImage &image : std::as_const(found))
        ranked.append({score(image, query, diagram), image});
    // Stable, so equal scores stay in answer order: scores 8, 22, 8 become 22, then the two 8s as
    // they came.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<LessonImage> out;
    for (const auto &entry : std::as_const(ranked))
        out.append(entry.second);
    return out;
}

std::optional<LessonImage> ImageSearchService::parsePage(const QJsonValue &page)
{
    const QJsonValue infoList = page.toObject().value(u"imageinfo"_s);
    if (!page.isObject() || !infoList.isArray())
        return std::nullopt;
    // For an empty array at(0) is undefined, which the next check turns away.
    const QJsonValue infoValue = infoList.toArray().at(0);
    if (!infoValue.isObject())
        return std::nullopt;
    const QJsonObject info = infoValue.toObject();

    QString url = RecordJson::text(info.value(u"thumburl"_s));
    if (url.isEmpty())
        url = RecordJson::text(info.value(u"url"_s));
    if (url.isEmpty())
        return std::nullopt;
    // Only what a picture element can show; a vector drawing comes as its PNG rendering.
    const QString lower = url.toLower();
    if (std::none_of(kRasterKinds.cbegin(), kRasterKinds.cend(),
                     [&lower](const QString &kind) { return lower.contains(kind); }))
        return std::nullopt;

    LessonImage image;
    image.url = url;
    QString title = RecordJson::text(page.toObject().value(u"title"_s));
    // "File:Human_heart.svg" loses the prefix here and becomes "Human heart" in prettyTitle().
    const qsizetype prefix = title.indexOf(u"File:"_s);
    if (prefix >= 0)
        title.remove(prefix, 5);
    image.title = prettyTitle(title);
    const QJsonValue meta = info.value(u"extmetadata"_s);
    // A missing or oddly shaped entry gives an empty string, so a picture without credit data is
    // still kept.
    const auto field = [&meta](const QString &name) {
        const QJsonValue entry = meta.toObject().value(name);
        if (!meta.isObject() || !entry.isObject())
            return QString();
        return stripHtml(RecordJson::text(entry.toObject().value(u"value"_s)));
    };
    image.artist = field(u"Artist"_s);
    image.license = field(u"LicenseShortName"_s);
    return image;
}

// Adds up independent points, and the sum may be negative. For the query "human heart", the title
// "Human heart diagram", an address with ".svg.png" and a licence, a schematic search gives 20 +
// 14 + 10 + 4 + 2 = 50, and a photo search 20 - 25 + 2 = -3.
int ImageSearchService::score(const LessonImage &image, const QString &query, bool diagram)
{
    const QString title = image.title.toLower();
    const QString address = image.url.toLower();
    int total = 0;
    // Digits, spaces and punctuation split the query, and words of one or two letters are ignored:
    // "Structure of DNA" is scored on "structure" and "dna".
    static const QRegularExpression separators(u"[^a-zäöüß]+"_s);
    for (const QString &word : query.toLower().split(separators, Qt::SkipEmptyParts)) {
        if (word.size() > 2 && title.contains(word))
            total += 10;
    }
    for (const QString &term : kUnwanted) {
        if (title.contains(term))
            total -= 25;
    }
    if (diagram) {
        for (const QString &term : kSchematic) {
            if (title.contains(term))
                total += 14;
        }
        // parsePage() lets a vector drawing through only as a raster rendering, so "x.svg.png"
        // collects both bonuses, 14 points, and a plain PNG 4.
        if (address.contains(u".svg"_s))
            total += 10;
        if (address.contains(u".png"_s))
            total += 4;
        if (containsAny(address, {u".jpg"_s, u".jpeg"_s}))
            total -= 4;
    } else {
        if (containsAny(address, {u".jpg"_s, u".jpeg"_s}))
            total += 6;
        for (const QString &term : kNotAPhoto) {
            if (title.contains(term))
                total -= 25;
        }
    }
    // The smallest weight here, enough to decide between candidates that are otherwise equal.
    if (!image.license.isEmpty())
        total += 2;
    return total;
}

QString ImageSearchService::stripHtml(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // The loop has no step of its own, so each branch must move `i` forward.
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c == u'<') {
            // A tag runs to the next ">"; one cut off at the end of the text is dropped too.
            const qsizetype end = text.indexOf(u'>', i + 1);
            i = end < 0 ? text.size() : end + 1;
            continue;
        }
        if (c == u'&') {
            // One pass: "&amp;quot;" is the text "&quot;", not a quote.
            static const std::pair<QString, QString> entities[] = {
                {u"&amp;"_s, u"&"_s}, {u"&quot;"_s, u"\""_s}, {u"&#039;"_s, u"'"_s}};
            const auto entity =
                std::find_if(std::begin(entities), std::end(entities), [&](const auto &e) {
                    return QStringView(text).mid(i).startsWith(e.first);
                });
            if (entity != std::end(entities)) {
                out += entity->second;
                i += entity->first.size();
                continue;
            }
        }
        // Reached by an "&" that starts none of the three entities as well, so "&nbsp;" stays as
        // written.
        out += c;
        ++i;
    }
    // Removed tags leave no space behind, so "A<br>B" becomes "AB"; this call only trims and
    // collapses white space already there.
    return out.simplified();
}

QString ImageSearchService::prettyTitle(const QString &text)
{
    QString title = text;
    title.replace(u'_', u' ');
    // Cuts at the last dot only, so "Heart_v1.2.svg" becomes "Heart v1.2". A dot in first place is
    // left, since cutting there would empty the title.
    const qsizetype dot = title.lastIndexOf(u'.');
    if (dot > 0)
        title.truncate(dot);
    return title.trimmed();
}
