// Makes the project database object (g_BreloDB) the source of the core's
// message and interface texts; done once when the database is linked.
#pragma once

void InstallDatabaseMsgTexts();
