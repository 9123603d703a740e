# The browser opens the notice page at start and refuses an address without a
# scheme; found out only then, it would end the window's start-up early. So
# the address is checked when the build is configured. Included by the
# project, and run on its own (cmake -DPEVO_NOTICE_PAGE_URL=... -P) by tests.
if(NOT PEVO_NOTICE_PAGE_URL MATCHES "^[A-Za-z][A-Za-z0-9+.-]*://[^ \t\r\n]+$")
  message(FATAL_ERROR
    "PEVO_NOTICE_PAGE_URL must be an absolute address such as http://host/notice.html, "
    "not \"${PEVO_NOTICE_PAGE_URL}\"")
endif()
