/*
 * Gives TflashFrm the shared splash picture and the object name flashFrm.
 */
#include "splash.h"
#include "artwork.h"

namespace qm {

TflashFrm::TflashFrm() : QSplashScreen(splashPicture()) { setObjectName(QStringLiteral("flashFrm")); }

} // namespace qm
