/*
 * Creates the media library through a factory held by a module entry that names a shared library
 * and its entry symbol. setMediaLibraryFactory sets the factory directly. createMediaLibrary
 * returns null when it has no factory.
 */
#include "medialibrary.h"
#include "moduleloader.h"

namespace qm {

namespace {
ModuleEntry<MediaLibraryFactory> libraryEntry("libquillmate-media.so", "quillmate_create_library");
} // namespace

void setMediaLibraryFactory(MediaLibraryFactory factory) { libraryEntry.set(factory); }

MediaLibrary *createMediaLibrary(RecordQuery *query, Database *database, QWidget *parent, QString *error)
{
    MediaLibraryFactory factory = libraryEntry.get(error);
    return factory ? factory(query, database, parent) : nullptr;
}

} // namespace qm
