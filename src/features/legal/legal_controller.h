#pragma once

#include "page_controller.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// One legal document: a German plain text shipped with the app.
struct LegalDoc
{
    QString id;
    QString title;
    QString body;

    /// The text still has details for the operator to fill in (marked «…»).
    bool hasPlaceholders() const { return body.contains(QChar(0x00AB)); }
};

/// The four documents in order: imprint, privacy, terms, withdrawal.
const QList<LegalDoc> &legalDocs();

/// A plain text as rich text: one paragraph per line, line height 1.6.
QString legalHtml(const QString &plain);

/// The legal page: the documents and the warning about unfilled details.
class LegalController : public PageController
{
    Q_OBJECT
    QML_ELEMENT

    /// `id`, `title`, `body` (trimmed), `html` (the body as rich text with a line height of
    /// 1.6, which plain selectable text cannot have) and `unfinished`.
    Q_PROPERTY(QVariantList documents READ documents CONSTANT)
    Q_PROPERTY(int unfinishedCount READ unfinishedCount CONSTANT)
    /// The warning for the banner, empty when every document is complete.
    Q_PROPERTY(QString warning READ warning NOTIFY warningChanged)

public:
    explicit LegalController(QObject *parent = nullptr);

    QVariantList documents() const;
    int unfinishedCount() const;
    QString warning() const;

signals:
    void warningChanged();

protected:
    void onLanguageChanged() override { emit warningChanged(); }
};
