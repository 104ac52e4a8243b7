// The folder a new project goes into, as New Project and the template
// wizard offer and let the user choose it.
#pragma once
#include <QString>

// The product's folder in the user's documents, with a '/', made when it is
// missing: only the last folder, or with its parents when `makeParents`.
QString DefaultProjectLocation(bool makeParents);

// Location "...": the folder browser titled "Project Location"; the chosen
// folder with a '/', at most 1023 characters. Empty when it is cancelled,
// and after "M0032" when it gives no folder.
QString ChooseProjectLocation();
