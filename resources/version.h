// Version of the launcher, shown in the setup log's start banner.
#pragma once
#define SETUP_VERSION_MAJOR 1
#define SETUP_VERSION_MINOR 0
#define SETUP_VERSION_BUILD 0
#define SETUP_VERSION_REVISION 1
#define SETUP_VERSION_TEXT "1.0.0.1"
