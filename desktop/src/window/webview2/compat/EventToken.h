/* The one type WebView2.h takes from the Windows SDK's EventToken.h, which
   mingw-w64 does not ship: the token an add_* event registration returns and
   the matching remove_* takes back. Same layout as the Windows SDK's. */
#pragma once
typedef struct EventRegistrationToken {
  __int64 value;
} EventRegistrationToken;
