/*
 * Stores four invented courses for a signed-in learner and hands back their ids, so that a view
 * test or screenshot can open a course in a known state. Each course is put together as plain
 * parts, turned into a project and added through the state's courses, waiting for the result
 * before going on. The learner must be signed in first, and a second call adds the four again
 * under whatever ids the store gives them. Progress is written into the nodes beforehand, except
 * for the language course, which is completed through the courses' own call after it is stored.
 */
#pragma once

// Courses made up for the course pages' view tests and screenshots: a grouped course part way
// through with a waiting area, a build project, a language course with words.

#include "../support/run_task.h"
#include "app_state.h"

#include <QDateTime>

struct CourseSamples
{
    QString grouped;  ///< 8 blocks in 3 folders, 3 done, 2 areas waiting
    QString build;    ///< a build project, one milestone done
    QString language; ///< a language course with vocabulary
    QString empty;    ///< a course without blocks

    /// Stores the samples for the signed-in learner of `state`.
    static CourseSamples store(AppState &state)
    {
        using namespace Qt::StringLiterals;
        // One time is taken for all four, so their creation times do not differ.
        const QDateTime now = QDateTime::currentDateTime();
        // Waits for the add to finish and keeps just the id; the result is dereferenced, so the
        // add has to succeed.
        const auto add = [&state, &now](const Project::Fresh &parts) {
            return run(state.courses()->add(Project::fresh(parts, now)))->id;
        };
        CourseSamples samples;

        Project::Fresh photo;
        photo.kind = u"general"_s;
        photo.title = u"Fotografie lernen"_s;
        photo.topic = u"Fotografie"_s;
        photo.planCenter = u"Fotografie"_s;
        const QList<std::pair<QString, QString>> blocks{
            {u"Grundlagen"_s, u"Was eine Kamera tut"_s}, {u"Grundlagen"_s, u"Blende"_s},
            {u"Grundlagen"_s, u"Belichtungszeit"_s},     {u"Licht"_s, u"Tageslicht lesen"_s},
            {u"Licht"_s, u"Blitz und Aufheller"_s},      {u"Bildgestaltung"_s, u"Drittelregel"_s},
            {u"Bildgestaltung"_s, u"Führende Linien"_s}, {u"Bildgestaltung"_s, u"Perspektive"_s}};
        // Blocks 0 to 2 are done, which is exactly the whole first folder, while the other two
        // folders are untouched. Blocks 0, 3 and 6 have no goal, so each folder has blocks with
        // and without one except the last two folders' differing counts; block 1 alone carries a
        // word.
        for (int i = 0; i < blocks.size(); ++i) {
            ProjectNode node;
            node.id = ProjectNode::idFor(i);
            node.group = blocks.at(i).first;
            node.title = blocks.at(i).second;
            node.goal = i % 3 == 0 ? QString() : u"Du kannst es an einem eigenen Foto zeigen."_s;
            node.done = i < 3;
            if (i == 1)
                node.words.append({u"die Blende"_s, u"aperture"_s, {}, {}, {}, {}});
            photo.nodes.append(node);
        }
        // These areas have names that no block uses as its group, so they stay apart from the
        // three folders.
        photo.pendingAreas = {{u"Bildbearbeitung"_s, {}, false, {}},
                              {u"Porträts"_s, {}, false, {}}};
        samples.grouped = add(photo);

        Project::Fresh game;
        game.kind = u"build"_s;
        game.title = u"Ein Jump'n'Run in Godot"_s;
        game.topic = u"Godot"_s;
        for (int i = 0; i < 3; ++i) {
            ProjectNode node;
            node.id = ProjectNode::idFor(i);
            // The list needs as many titles as the loop has rounds, as `at` does not allow an
            // index past the end.
            node.title = QStringList{u"Figur anlegen"_s, u"Springen"_s, u"Erstes Level"_s}.at(i);
            node.goal = u"Ein Schritt zum fertigen Spiel."_s;
            node.check = u"Die Figur springt auf Leertaste."_s;
            node.done = i == 0;
            game.nodes.append(node);
        }
        samples.build = add(game);

        Project::Fresh spanish;
        spanish.kind = u"language"_s;
        spanish.title = u"Spanisch A1"_s;
        spanish.topic = u"Spanisch"_s;
        ProjectNode greet;
        greet.id = u"n0"_s;
        greet.title = u"Begrüßen"_s;
        // The first word has an example sentence and the second has none, so both forms appear.
        greet.words = {{u"hola"_s, u"hallo"_s, u"¡Hola, Ana!"_s, {}, {}, {}},
                       {u"buenos días"_s, u"guten Morgen"_s, {}, {}, {}, {}}};
        spanish.nodes.append(greet);
        const QString id = add(spanish);
        // `add` gives back an id, but completing a node takes the project itself, so it is looked
        // up in the list. With no match nothing is completed, and the id is still returned.
        for (const auto &project : state.courses()->projects()) {
            if (project->id == id)
                run(state.courses()->completeNode(project, u"n0"_s));
        }
        samples.language = id;

        // No nodes and no topic are set, which makes this the course for the empty page.
        Project::Fresh empty;
        empty.kind = u"program"_s;
        empty.title = u"Blender"_s;
        samples.empty = add(empty);
        return samples;
    }
};
