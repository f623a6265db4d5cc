# The application's layers above the pure core and the platform layers, lowest first, as folders
# of Sources/Tarnu; nothing but the entry point (main.cpp) lies right under it. The build puts the
# kit into a library of its own; Tests/Build/tst_includes checks every include against these same
# lists (handed to it as definitions).
set(TARNU_KIT_FOLDERS Base Paint Motion Kit Controls Overlay Chrome)
set(TARNU_STATE_FOLDERS Navigation Commands Live Session Updates)
set(TARNU_SHARED_FOLDERS Shared)
set(TARNU_SCREEN_FOLDERS Sidebar Palette Settings MenuBar Space Body Blocks AddBlock Today Lists Sheets)
set(TARNU_SHELL_FOLDERS Shell)
set(TARNU_APP_FOLDERS App)
set(TARNU_LAYER_LISTS TARNU_KIT_FOLDERS TARNU_STATE_FOLDERS TARNU_SHARED_FOLDERS TARNU_SCREEN_FOLDERS
  TARNU_SHELL_FOLDERS TARNU_APP_FOLDERS)
