/*
 * Gives SplashScreen the shared splash picture and the object name flashFrm.
 */
#include "splashscreen.h"
#include "artwork.h"

namespace qm {

SplashScreen::SplashScreen() : QSplashScreen(splashPicture()) { setObjectName(QStringLiteral("flashFrm")); }

} // namespace qm
