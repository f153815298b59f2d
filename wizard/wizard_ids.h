// Resource and control ids of the wizard window, shared by the resource
// script (resources/wizard.rc) and the code: plain macros so that the
// resource compiler reads them too.
#pragma once

#define IDD_WIZARD 154            /* dialog template, five UI languages */
#define IDB_WIZARD_BACKGROUND 132 /* header artwork, 499 x 312, 8 bpp with palette */
#define IDI_SETUP 133             /* window icon */
#define IDC_WIZARD_PAGE_AREA 1036 /* white page area, parent of the pages */
#define IDC_WIZARD_PAGE 1037      /* every page window */
#define IDC_WIZARD_LANGUAGE 1015  /* UI language selector */
#define IDC_WIZARD_BACK 1000      /* Back; Next is IDOK, Cancel IDCANCEL */
