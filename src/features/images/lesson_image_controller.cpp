/*
 * Turns a search term into one decoded picture. A changed service, term or kind goes through
 * restart(), which raises the generation number and starts searchFor(); its candidates are then
 * tried by loadShown(), and a failed one leads to advance() and the next load. The coroutines
 * compare the generation they were given with the current one after each wait, so late answers
 * change nothing. Candidates, index and loading flag change together in setResult(), the decoded
 * image separately in setPicture().
 */
#include "lesson_image_controller.h"

#include <QBuffer>
#include <QImageReader>
#include <QVariantMap>

using namespace Qt::StringLiterals;

LessonImageController::LessonImageController(QObject *parent) : QObject(parent)
{
    // The accessible name is built from the caption and the shown title, so a change of either has
    // to announce it.
    connect(this, &LessonImageController::captionChanged, this,
            &LessonImageController::accessibleNameChanged);
    connect(this, &LessonImageController::resultChanged, this,
            &LessonImageController::accessibleNameChanged);
}

void LessonImageController::setImages(ImageSearchService *images)
{
    if (m_images == images)
        return;
    m_images = images;
    emit imagesChanged();
    restart();
}

void LessonImageController::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    emit queryChanged();
    restart();
}

void LessonImageController::setDiagram(bool diagram)
{
    if (m_diagram == diagram)
        return;
    m_diagram = diagram;
    emit diagramChanged();
    restart();
}

void LessonImageController::setCaption(const QString &caption)
{
    if (m_caption == caption)
        return;
    m_caption = caption;
    emit captionChanged();
}

QVariantList LessonImageController::candidates() const
{
    QVariantList out;
    for (const LessonImage &image : m_candidates)
        out.append(QVariantMap{{u"url"_s, image.url},
                               {u"title"_s, image.title},
                               {u"artist"_s, image.artist},
                               {u"license"_s, image.license},
                               {u"credit"_s, image.credit()}});
    return out;
}

bool LessonImageController::hasPicture() const
{
    // An index equal to the list's size means that the candidates are used up, or that there were
    // none.
    return !m_loading && m_shown < m_candidates.size();
}

QUrl LessonImageController::source() const
{
    return hasPicture() ? QUrl(m_candidates.at(m_shown).url) : QUrl();
}

QString LessonImageController::title() const
{
    return hasPicture() ? m_candidates.at(m_shown).title : QString();
}

QString LessonImageController::creditLine() const
{
    if (!hasPicture())
        return {};
    const LessonImage &image = m_candidates.at(m_shown);
    const QString credit = image.credit();
    return credit.isEmpty() ? image.title : image.title + u" — "_s + credit;
}

QString LessonImageController::accessibleName() const
{
    const QString caption = captionText();
    return caption.isEmpty() ? title() : caption;
}

void LessonImageController::advance()
{
    if (m_loading || m_shown >= m_candidates.size())
        return;
    // The index may step past the end: with two candidates, going on from 1 gives 2, hasPicture()
    // turns false and nothing more is loaded.
    setResult(false, m_candidates, m_shown + 1);
    setPicture(QImage());
    if (hasPicture())
        loadShown(m_generation, m_shown);
}

QImage LessonImageController::decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Scaling is set before reading, so a large picture is not kept at full size: 3200 x 2400
    // becomes 1600 x 1200. An unknown size has width -1 and skips this.
    if (size.width() > kMaxPictureWidth)
        reader.setScaledSize(size.scaled(kMaxPictureWidth, size.height(), Qt::KeepAspectRatio));
    return reader.read();
}

void LessonImageController::classBegin()
{
    // The flag starts out true, so a controller created from C++ searches at once, while one
    // created by QML waits for componentComplete().
    m_complete = false;
}

void LessonImageController::componentComplete()
{
    m_complete = true;
    restart();
}

void LessonImageController::restart()
{
    // Raised before the early return, so a search still running is outdated even when no new one
    // starts.
    ++m_generation;
    if (!m_complete)
        return;
    const bool searching = m_images && !m_query.trimmed().isEmpty();
    setResult(searching, {}, 0);
    setPicture(QImage());
    if (searching)
        searchFor(m_generation);
}

QCoro::Task<void> LessonImageController::searchFor(int generation)
{
    // These copies live in the coroutine and keep their values over the wait, while the members
    // may change or the controller may be deleted. `self` has to be tested before any member is
    // read.
    const QPointer<LessonImageController> self(this);
    const QPointer<ImageSearchService> images = m_images;
    const QString query = m_query;
    const bool diagram = m_diagram;
    QList<LessonImage> found = co_await images->search(query, diagram);
    // A page gone or a newer term: this result belongs to nobody.
    if (!self || generation != m_generation)
        co_return;
    setResult(false, std::move(found), 0);
    if (hasPicture())
        loadShown(generation, 0);
}

QCoro::Task<void> LessonImageController::loadShown(int generation, int shown)
{
    const QPointer<LessonImageController> self(this);
    const QPointer<ImageSearchService> images = m_images;
    const QUrl url = source();
    QByteArray bytes;
    // Without a service the bytes stay empty, decoding gives a null image and the candidate counts
    // as failed.
    if (images)
        bytes = co_await images->fetch(url);
    // advance() keeps the generation, so the index is compared as well; otherwise a slow load
    // could put its picture under the next candidate.
    if (!self || generation != m_generation || shown != m_shown)
        co_return;
    const QImage picture = decode(bytes);
    if (!picture.isNull()) {
        setPicture(picture);
        co_return;
    }
    // Not from inside the report of the failure: the next candidate comes afterwards.
    QMetaObject::invokeMethod(
        this,
        [this, generation, shown] {
            // Checked again because a new search or another advance() may have come before this
            // queued call, which would then skip a candidate.
            if (generation == m_generation && shown == m_shown)
                advance();
        },
        Qt::QueuedConnection);
}

void LessonImageController::setResult(bool loading, QList<LessonImage> candidates, int shown)
{
    if (loading == m_loading && shown == m_shown && candidates == m_candidates)
        return;
    m_loading = loading;
    m_candidates = std::move(candidates);
    m_shown = shown;
    emit resultChanged();
}

void LessonImageController::setPicture(const QImage &picture)
{
    if (picture.isNull() && m_picture.isNull())
        return;
    m_picture = picture;
    emit pictureChanged();
}
