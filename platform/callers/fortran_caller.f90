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

  print '(i0, a, i0, a)', passed, ' passed, ', failed, ' failed'
  if (failed > 0) stop 1

contains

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
