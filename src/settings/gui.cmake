# The settings dialog, in the gui library. The headers are listed for moc.
target_sources(kavindo_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CSetupDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSetupDlg.h
  ${CMAKE_CURRENT_LIST_DIR}/CSetupDlgOpen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSetupDlgPicker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSetupDlgSave.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditValidator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditValidator.h
)
