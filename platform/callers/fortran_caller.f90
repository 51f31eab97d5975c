! A Fortran program that calls libsysport with plain calls (no interface
! block): gfortran passes each CHARACTER variable's length hidden, after the
! other arguments, which is the library's name_ form. The scratch folder comes
! as the first argument. Prints "N passed, N failed".
program fortran_caller
  implicit none
  integer :: ncha, accessc
  external :: ncha, accessc
  character(len=200) :: scratch, path
  character(len=10) :: text
  character(len=24) :: dfield
  character(len=16) :: afield
  integer :: n, ierr, kind, id(2), iclass, idate(7), iresult, mode, ms, passed, failed
  double precision :: before, after

  passed = 0
  failed = 0
  call get_command_argument(1, scratch)
  n = len_trim(scratch)
  call fcuddl(scratch, n, iresult)
  call fcumkd(scratch, n, ierr)
  call check(ierr == 0, 'fcumkd of the scratch folder')

  text = 'ab'
  call check(ncha(text) == 2, 'ncha of ab and eight blanks')
  text = 'ab1Cd+'
  mode = 1
  call ccase(text, mode)
  call check(text == 'AB1CD+', 'ccase mode 1')

  path = trim(scratch) // '/file'
  open(unit=10, file=trim(path), status='replace')
  close(10)
  n = len_trim(path)
  call fcusta(path, n, id, kind, ierr)
  call check(ierr == 0 .and. kind == 1, 'fcusta on a file')
  call check(accessc(path(1:n), 'r') == 0, 'accessc of the file')
  n = len_trim(scratch)
  call fcusta(scratch, n, id, kind, ierr)
  call check(ierr == 0 .and. kind == 0, 'fcusta on a folder')
  path = trim(scratch) // '/missing'
  n = len_trim(path)
  call fcusta(path, n, id, kind, ierr)
  call fcmcer(ierr, iclass)
  call check(ierr == 2 .and. iclass == 1, 'fcusta on a missing path')

  call empty_fields()
  call link_with_a_slash()

  path = trim(scratch) // '/made'
  n = len_trim(path)
  call fcumkd(path, n, ierr)
  call check(ierr == 0, 'fcumkd')
  call fcudel(path, n, 0, ierr)
  call check(ierr == 0, 'fcudel of an empty folder')
  path = trim(scratch) // '/file'
  n = len_trim(path)
  call fcudel(path, n, 1, ierr)
  call check(ierr == 0, 'fcudel of a file')
  call fcdate(path, n, 0, 3, idate, iclass)
  call check(iclass == -1, 'fcdate with which 3')

  dfield = repeat('#', 24)
  call ddate(dfield(1:20))
  call check(dfield(3:3) == ' ' .and. dfield(15:15) == '.' .and. dfield(21:24) == '####', &
             'ddate into 20 characters')
  call ddate(dfield)
  call check(dfield(21:24) == '    ' .and. lge(dfield(4:4), 'A') .and. lle(dfield(4:4), 'Z'), &
             'ddate into 24 characters')
  afield = repeat('#', 16)
  call apdate(afield(1:10))
  call check(afield(4:4) == ' ' .and. afield(11:16) == '######', 'apdate into 10 characters')

  call timedp(before)
  ms = 20
  call apwait(ms)
  call timedp(after)
  call check(after - before >= 0.015d0 .and. before > 1.6d9, 'timedp around apwait')

  n = len_trim(scratch)
  call fcuddl(scratch, n, iresult)
  ierr = accessc(scratch(1:n), ' ')
  call check(iresult == 0 .and. ierr /= 0, 'fcuddl of the scratch folder')

  call host_and_user_entries()
  call break_entries()
  call nargq(n)
  call check(n == 0, 'nargq with no argsgi')

  print '(i0, a, i0, a)', passed, ' passed, ', failed, ' failed'
  if (failed > 0) stop 1

contains

  ! A field of length 0 is empty: the path after it, with its explicit
  ! length, is never read, and nothing is written past it.
  subroutine empty_fields()
    character(len=200) :: file, made
    character(len=4) :: slashes
    integer :: fn, mn
    file = trim(scratch) // '/file'
    fn = len_trim(file)
    made = trim(scratch) // '/made-empty'
    mn = len_trim(made)
    call fcusta(file(1:0), fn, id, kind, ierr)
    call check(ierr == 2, 'fcusta of an empty field')
    call fcudel(file(1:0), fn, 1, ierr)
    call check(ierr == 2 .and. accessc(file(1:fn), ' ') == 0, 'fcudel of an empty field')
    call fcudat(file(1:0), fn, 2, idate, ierr)
    call check(ierr == 2, 'fcudat of an empty field')
    call fcdate(file(1:0), fn, 0, 2, idate, iclass)
    call check(iclass == 1, 'fcdate of an empty field')
    call fcumkd(made(1:0), mn, ierr)
    call check(ierr == 2 .and. accessc(made(1:mn), ' ') /= 0, 'fcumkd of an empty field')
    call fcuddl(scratch(1:0), len_trim(scratch), iresult)
    call check(iresult /= 0 .and. accessc(file(1:fn), ' ') == 0, 'fcuddl of an empty field')
    slashes = 'a\\b'
    call iochsl(slashes(1:0), 4)
    call check(slashes == 'a\\b', 'iochsl of an empty field')
  end subroutine empty_fields

  ! fcuddl on "<link>/" removes nothing through the link.
  subroutine link_with_a_slash()
    character(len=200) :: target, link, kept
    integer :: tn, ln, kn, status
    target = trim(scratch) // '/target'
    tn = len_trim(target)
    call fcumkd(target, tn, ierr)
    kept = trim(target) // '/kept'
    kn = len_trim(kept)
    open(unit=11, file=kept(1:kn), status='replace')
    close(11)
    link = trim(scratch) // '/link'
    call symlnk(target(1:tn), trim(link), status)
    link = trim(link) // '/'
    ln = len_trim(link)
    call fcuddl(link, ln, iresult)
    call check(status == 0 .and. iresult /= 0 .and. accessc(kept(1:kn), ' ') == 0, &
               'fcuddl of a link with a slash')
  end subroutine link_with_a_slash

  subroutine host_and_user_entries()
    character(len=8) :: field
    character(len=256) :: host
    character(len=1) :: u1, n1
    character(len=4) :: u4, n4
    character(len=40) :: u40, n40
    integer :: count, status
    call hostnm(host, status)
    call apghnm(field, count)
    call check(field == host(1:8) .and. count == min(8, len_trim(host)), 'apghnm into 8 characters')
    call apghtp(field, count)
    call check(field == ' ' .and. count == 0, 'apghtp gives a blank field')
    call apgtun(u1, n1)
    call apgtun(u4, n4)
    call apgtun(u40, n40)
    call check(len_trim(u40) > 0 .and. len_trim(n40) > 0, 'apgtun into 40 characters')
    call check(u4 == cut(u40, 4) .and. n4 == cut(n40, 4), 'apgtun into 4 characters')
    call check(u1 == cut(u40, 1) .and. n1 == cut(n40, 1), 'apgtun into 1 character')
  end subroutine host_and_user_entries

  ! What a field of n characters holds of a text: a longer text gives its
  ! first n - 1 characters and a blank.
  function cut(text, n) result(field)
    character(len=*), intent(in) :: text
    integer, intent(in) :: n
    character(len=n) :: field
    if (len_trim(text) > n) then
      field = text(1:n - 1)
    else
      field = text(1:n)
    end if
  end function cut

  subroutine break_entries()
    integer :: level
    call apbrks(-1)
    call apbrks(-1)
    call apbrkn(level)
    call check(level == 2, 'apbrks -1 twice gives level 2')
    call apbrks(0)
    call apbrkq(level)
    call check(level == 0, 'apbrks 0 and apbrkq')
    call apbrkc()
  end subroutine break_entries

  subroutine check(ok, what)
    logical, intent(in) :: ok
    character(len=*), intent(in) :: what
    if (ok) then
      passed = passed + 1
    else
      failed = failed + 1
      print '(2a)', 'FAILED: ', what
    end if
  end subroutine check

end program fortran_caller
